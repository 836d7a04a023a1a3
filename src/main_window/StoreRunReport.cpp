/*
 * Tallies the outcomes of a store run into stored, failed and cancelled counts. It also writes the
 * report's lines: a heading with the start time and work count, the counts line, and one line per
 * failed work. add is called once per WorkOutcome, and countsLine reads the tallies it built.
 */
#include "StoreRunReport.h"

#include <string_view>

namespace {

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void StoreRunReport::add(const yomikura::WorkOutcome& done)
{
    using yomikura::StoreOutcome;
    switch (done.outcome) {
    case StoreOutcome::Stored:
    // A work already in the library counts as stored.
    case StoreOutcome::AlreadyStored:
        ++m_stored;
        break;
    case StoreOutcome::Cancelled:
        ++m_cancelled;
        break;
    // Any other outcome adds to the failures only when isFailure says so; otherwise it adds to no
    // count.
    default:
        if (yomikura::isFailure(done.outcome)) {
            ++m_failed;
        }
        break;
    }
}

QString StoreRunReport::countsLine() const
{
    QString line = QStringLiteral("格納 %1 件、失敗 %2 件").arg(m_stored).arg(m_failed);
    // The cancelled part appears only when non-zero. For example, 3 stored, 1 failed and 0
    // cancelled give just the first two parts.
    if (m_cancelled > 0) {
        line += QStringLiteral("、中止 %1 件").arg(m_cancelled);
    }
    return line;
}

QString StoreRunReport::headingLine(const QDateTime& started, std::size_t count)
{
    // The hour has no leading zero, and count is the number of works in the run.
    return QStringLiteral("■ %1　書庫格納 %2 件")
        .arg(started.toString(QStringLiteral("yyyy/MM/dd H:mm:ss")))
        .arg(count);
}

QString StoreRunReport::failureLine(const yomikura::WorkOutcome& done)
{
    // A line is written only for a failure; any other outcome gives empty text.
    if (!yomikura::isFailure(done.outcome)) {
        return {};
    }
    const yomikura::MarkedWork& work = done.work;
    // The prefix names the cause, then author, title and subtitle are decoded from UTF-8 and
    // joined by '-'. An empty subtitle still leaves the last '-'.
    return failurePrefix(done.outcome) + toQString(work.author) + u'-' + toQString(work.title) + u'-' +
           toQString(work.subtitle);
}

QString StoreRunReport::failurePrefix(yomikura::StoreOutcome outcome)
{
    using yomikura::StoreOutcome;
    switch (outcome) {
    case StoreOutcome::NoAddress:
        return QStringLiteral("ダウンロード対象外（ダウンロードURLがありません）：");
    case StoreOutcome::FolderFailed:
        return QStringLiteral("文庫保存フォルダがありません：");
    case StoreOutcome::TlsFailed:
        return QStringLiteral("OpenSSL 初期化失敗しました：");
    case StoreOutcome::DownloadFailed:
        return QStringLiteral("ダウンロード失敗しました：");
    case StoreOutcome::UnpackFailed:
        return QStringLiteral("展開に失敗しました：");
    case StoreOutcome::MoveFailed:
        return QStringLiteral("格納に失敗しました：");
    case StoreOutcome::Cancelled:
        return QStringLiteral("中止しました：");
    case StoreOutcome::Stored:
    case StoreOutcome::AlreadyStored:
    case StoreOutcome::Skipped:
        // These outcomes have no prefix and fall through to empty text.
        break;
    }
    return {};
}
