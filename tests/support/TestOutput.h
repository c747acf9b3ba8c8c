#pragma once
// Files that tests write for people to look at (page images, PDF files): under the build's
// test-output folder, one folder per test program.

#include <QString>

class QWidget;

namespace testsupport {

// The path of a file in test-output/<folder>, the folder created when missing.
QString TestOutputPath(const QString& folder, const QString& name);

// Lets the event loop handle what it would before the next paint: posted layout requests, scroll
// bars shown or hidden.
void SettleLayouts();

// Saves a picture of the widget in test-output/<folder> as the user would see it: what the event
// loop would handle before the next paint (layouts, scroll bars shown or hidden) is handled first.
bool SavePicture(QWidget& widget, const QString& folder, const QString& name);

} // namespace testsupport
