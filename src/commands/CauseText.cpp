/*
 * Turns a Cause into the Japanese text the reader sees. Most kinds map to a fixed sentence. HTTP
 * statuses are grouped into bands, with the status number added in full-width brackets.
 * File-system errors show the system's name for the error number.
 */
#include "commands/CauseText.h"

#include <cstring>

namespace yomikura {

namespace {

std::string bracketed(std::string text, long code)
{
    // Full-width brackets, matching the Japanese text: 404 gives "サーバーにありません（404）".
    return text + "（" + std::to_string(code) + "）";
}

std::string httpStatusText(long status)
{
    // 410 gets the same words as 404; only the number in the brackets differs.
    if (status == 404 || status == 410)
        return bracketed("サーバーにありません", status);
    if (status == 401 || status == 403)
        return bracketed("サーバーに断られました", status);
    if (status >= 500 && status <= 599)
        return bracketed("サーバーに障害が起きています", status);
    // Any status outside these bands, such as 400 or 302, gets the general text with its number.
    return bracketed("サーバーが思わぬ応答をしました", status);
}

std::string systemErrorText(long error)
{
    // The system's own name of the error says more to whoever reads it out
    // to someone who can help than a number would.
    const char* name = strerrorname_np(static_cast<int>(error));
    // strerrorname_np gives null for a number it does not know, so the number itself is shown in
    // its place.
    return "ファイルを操作できません（" + std::string(name ? name : std::to_string(error).c_str()) + "）";
}

} // namespace

std::string causeText(const Cause& cause)
{
    switch (cause.kind) {
    case CauseKind::Unknown:
        // Unknown breaks out of the switch, so it shares the closing fallback text with any kind
        // value that has no case here.
        break;
    case CauseKind::Cancelled:
        return "中止しました";
    case CauseKind::TlsUnavailable:
        return "暗号化通信（TLS）を使えません";
    case CauseKind::HostNotFound:
        return "サーバーが見つかりません";
    case CauseKind::NoConnection:
        return "サーバーに接続できません";
    case CauseKind::CertificateRefused:
        return "サーバーの証明書を確認できません";
    case CauseKind::InsecureRedirect:
        return "安全でない転送先を指示されました";
    case CauseKind::HttpStatus:
        return httpStatusText(cause.code);
    case CauseKind::TooManyRedirects:
        return "転送が繰り返されました";
    case CauseKind::Stalled:
        return "サーバーからの応答が途絶えました";
    case CauseKind::TooLarge:
        return "ファイルが大きすぎます";
    case CauseKind::ConnectionBroken:
        return "通信が途中で切れました";
    case CauseKind::NotAnArchive:
        return "ZIPファイルではありません";
    case CauseKind::DamagedArchive:
        return "ZIPファイルが壊れています";
    case CauseKind::ArchiveRefused:
        return "ZIPファイルに展開できないファイルがあります";
    case CauseKind::NoText:
        return "ZIPファイルにテキストがありません";
    case CauseKind::NoCatalogue:
        return "ZIPファイルに作家別作品一覧がありません";
    case CauseKind::NoRecords:
        return "作家別作品一覧に作品がありません";
    case CauseKind::DiskFull:
        return "書庫の容量が足りません";
    case CauseKind::NotWritable:
        return "書庫に書き込めません";
    case CauseKind::FileSystem:
        return systemErrorText(cause.code);
    case CauseKind::RecordNotWritable:
        return "書庫の記録を更新できません";
    }
    return "原因は分かりません";
}

} // namespace yomikura
