#pragma once

// Small helpers the statistics and achievements sheets share.

#include <QString>

class QWidget;

namespace qb {

// Scrolls the nearest scroll area around the widget so that the widget is in view (with a
// little room), as focus moves through a sheet with the keyboard.
void ensureVisibleInScrollArea(QWidget* widget);

// The text with every decimal digit of any script written as a Western digit: the program shows
// numbers in Western digits in every language, also inside dates that the locale formats.
QString westernDigits(QString text);

} // namespace qb
