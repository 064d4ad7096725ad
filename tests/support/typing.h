#pragma once

#include <QString>

class QWidget;

// Types text into widget key by key, each key carrying its letter. QTest::keyClicks drops
// Cyrillic letters (it goes through Latin-1). Send the keys to a stop box itself, as the
// keyboard's go: the box is its edit's focus proxy.
void typeText(QWidget *widget, const QString &text);

// The same, each key sent where the keyboard's go: to the open popup (a stop box's list of
// matches) while there is one, which hands on what it does not handle; else to widget.
void typeAtKeyboard(QWidget *widget, const QString &text);
void pressAtKeyboard(QWidget *widget, int key);
