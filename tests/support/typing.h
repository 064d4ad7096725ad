#pragma once

#include <QString>

class QWidget;

// Types text into widget key by key, each key carrying its letter. QTest::keyClicks drops
// Cyrillic letters (it goes through Latin-1). Send the keys to a stop box itself, as the
// keyboard's go: the box is its edit's focus proxy.
void typeText(QWidget *widget, const QString &text);
