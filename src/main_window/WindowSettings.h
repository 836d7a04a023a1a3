#pragma once

#include "WindowLayout.h"

#include <QString>

// The settings file beside the program: where the window was, its splitter,
// the column widths of both grids and the result grid's sort, in INI form.
//
// The file is the reader's to edit or break, so reading it never fails:
// a file that is not a plain file, is far too large or is not INI at all
// reads as empty, and each value that is missing, of the wrong type or out of
// range is left out of the layout on its own. Writing replaces the file
// whole (a new file renamed over the old one), so a crash never leaves half
// a file, and a link left in its place is replaced, never written through.
class WindowSettings
{
public:
    explicit WindowSettings(QString programFolder);

    static QString fileName();
    QString filePath() const;

    WindowLayout load() const;
    // False when the file could not be written; the old file stays as it was.
    bool save(const WindowLayout& layout) const;

    // The widest window, splitter part and column taken from the file; more
    // is a damaged value, not a reader's choice.
    static constexpr int kMaxExtent = 20000;
    // Narrower than this, a column could no longer be found and dragged back.
    static constexpr int kMinColumnWidth = 8;

private:
    QString m_programFolder;
};
