#include "main_window/WindowSettings.h"

#include "catalogue/CatalogueColumns.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <QVariant>

#include <filesystem>
#include <system_error>

namespace {

// A settings file is a few hundred bytes; anything far larger is not ours.
constexpr qint64 kMaxFileSize = 64 * 1024;
constexpr int kMinWindowSide = 200;

const QString kWidth = QStringLiteral("window/width");
const QString kHeight = QStringLiteral("window/height");
const QString kLeft = QStringLiteral("window/x");
const QString kTop = QStringLiteral("window/y");
const QString kMaximized = QStringLiteral("window/maximized");
const QString kCatalogueHeight = QStringLiteral("splitter/catalogue");
const QString kResultColumns = QStringLiteral("resultColumns");
const QString kCatalogueColumns = QStringLiteral("catalogueColumns");
const QString kSortColumn = QStringLiteral("resultSort/column");
const QString kSortDescending = QStringLiteral("resultSort/descending");

std::filesystem::path toPath(const QString& text)
{
    return std::filesystem::path(text.toStdU16String());
}

// Only a whole number written as such counts; a list, a word or a number
// with a fraction is a damaged value.
std::optional<int> readInt(const QSettings& settings, const QString& key, int lowest, int highest)
{
    const QVariant value = settings.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    bool ok = false;
    const int number = value.toString().toInt(&ok);
    if (!ok || number < lowest || number > highest)
        return std::nullopt;
    return number;
}

std::optional<bool> readBool(const QSettings& settings, const QString& key)
{
    const QVariant value = settings.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

QString columnKey(const QString& group, int col)
{
    return QStringLiteral("%1/column%2").arg(group).arg(col);
}

std::vector<std::optional<int>> readColumnWidths(const QSettings& settings, const QString& group, int columns)
{
    std::vector<std::optional<int>> widths;
    for (int col = 0; col < columns; ++col)
        widths.push_back(readInt(settings, columnKey(group, col), WindowSettings::kMinColumnWidth,
                                 WindowSettings::kMaxExtent));
    return widths;
}

void writeColumnWidths(QSettings& settings, const QString& group,
                       const std::vector<std::optional<int>>& widths)
{
    for (std::size_t col = 0; col < widths.size(); ++col)
        if (widths[col])
            settings.setValue(columnKey(group, static_cast<int>(col)), *widths[col]);
}

std::optional<QSize> readSize(const QSettings& settings)
{
    const auto width = readInt(settings, kWidth, kMinWindowSide, WindowSettings::kMaxExtent);
    const auto height = readInt(settings, kHeight, kMinWindowSide, WindowSettings::kMaxExtent);
    if (!width || !height)
        return std::nullopt;
    return QSize(*width, *height);
}

std::optional<QPoint> readPosition(const QSettings& settings)
{
    const int far = WindowSettings::kMaxExtent;
    const auto left = readInt(settings, kLeft, -far, far);
    const auto top = readInt(settings, kTop, -far, far);
    if (!left || !top)
        return std::nullopt;
    return QPoint(*left, *top);
}

// A link, a folder, a device or a pipe in the file's place is not read (a
// pipe would hang the start-up), nor a file far too large to be ours.
bool isReadablePlainFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isSymLink() && info.isFile() && info.size() <= kMaxFileSize;
}

void writeLayout(QSettings& settings, const WindowLayout& layout)
{
    if (layout.size) {
        settings.setValue(kWidth, layout.size->width());
        settings.setValue(kHeight, layout.size->height());
    }
    if (layout.position) {
        settings.setValue(kLeft, layout.position->x());
        settings.setValue(kTop, layout.position->y());
    }
    settings.setValue(kMaximized, layout.maximized);
    if (layout.catalogueHeight)
        settings.setValue(kCatalogueHeight, *layout.catalogueHeight);
    writeColumnWidths(settings, kResultColumns, layout.resultColumnWidths);
    writeColumnWidths(settings, kCatalogueColumns, layout.catalogueColumnWidths);
    if (layout.sortColumn) {
        settings.setValue(kSortColumn, *layout.sortColumn);
        settings.setValue(kSortDescending, layout.sortDescending);
    }
}

} // namespace

WindowSettings::WindowSettings(QString programFolder)
    : m_programFolder(std::move(programFolder))
{
}

QString WindowSettings::fileName()
{
    return QStringLiteral("yomikura.ini");
}

QString WindowSettings::filePath() const
{
    return QDir(m_programFolder).filePath(fileName());
}

WindowLayout WindowSettings::load() const
{
    const QString path = filePath();
    if (!isReadablePlainFile(path))
        return {};
    // A file that is not INI at all reads as whatever keys Qt could make of
    // it; each is checked below like any other value.
    const QSettings settings(path, QSettings::IniFormat);
    WindowLayout layout;
    layout.size = readSize(settings);
    layout.position = readPosition(settings);
    layout.maximized = readBool(settings, kMaximized).value_or(false);
    layout.catalogueHeight = readInt(settings, kCatalogueHeight, 0, WindowSettings::kMaxExtent);
    layout.resultColumnWidths = readColumnWidths(settings, kResultColumns, yomikura::kResultColumnCount);
    layout.catalogueColumnWidths =
        readColumnWidths(settings, kCatalogueColumns, yomikura::kCatalogueColumnCount);
    layout.sortColumn = readInt(settings, kSortColumn, 0, yomikura::kResultColumnCount - 1);
    if (layout.sortColumn)
        layout.sortDescending = readBool(settings, kSortDescending).value_or(false);
    return layout;
}

bool WindowSettings::save(const WindowLayout& layout) const
{
    // Written under a name of its own beside the file, then renamed over it:
    // the rename replaces whatever stands at the file's name, a link
    // included, and never writes into what a link points to.
    QTemporaryFile written(filePath() + QStringLiteral(".XXXXXX"));
    if (!written.open())
        return false;
    written.close();
    {
        QSettings settings(written.fileName(), QSettings::IniFormat);
        writeLayout(settings, layout);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return false;
    }
    std::error_code error;
    std::filesystem::rename(toPath(written.fileName()), toPath(filePath()), error);
    return !error;
}
