#pragma once
// Sizing helpers for screens that must work on a small office screen (1366x768): content that
// scrolls inside its container when the window is smaller than it, grids that keep a usable
// height, and windows sized to the screen they open on.

#include <QSize>

class QScrollArea;
class QWidget;

namespace ui {

class DBGrid;

// Moves the content of `container` (its layout with every widget in it) into a scroll area that
// becomes the container's only child: the container may then be smaller than its content, which
// scrolls; when it is larger, the content grows to fill it. Returns the scroll area.
QScrollArea* ScrollContents(QWidget* container);

// The grid never gets lower than its column captions, `rows` rows, its footer and a horizontal
// scroll bar.
void SetMinimumRows(DBGrid* grid, int rows);

// Lines up the fields of a form page in columns: the page's rows (widgets or group boxes whose
// layout is a horizontal box, found through the vertical boxes that stack them) hold cells, each
// a field with its caption; every cell takes a whole number of columns of one width, the width of
// the widest single cell, and rows fill from the left. Call once the page is set up.
void AlignFieldColumns(QWidget* page);

// `wanted`, cut to what the available area of the window's screen holds with the window's frame.
QSize FitToScreen(const QWidget* window, QSize wanted);

} // namespace ui
