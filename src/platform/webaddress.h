#pragma once

#include <QString>

#include <functional>

// Hands a web address to the system, which opens it in the user's browser.
// Returns at once; the result is not looked at and nothing is shown.
void openWebAddress(const QString &address);

// Replaces the hand-over (tests capture the address); an empty function restores the default.
void setWebAddressOpener(std::function<void(const QString &)> opener);

// The platform's own hand-over, the default of openWebAddress (webaddress_xdg.cpp, webaddress_win.cpp).
void openWithSystemBrowser(const QString &address);
