/*
 * Checks the Japanese message causeText gives for each kind of Cause, and the one-line form
 * logText gives.
 */
#include "commands/CauseText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using namespace yomikura;

namespace {

struct Case
{
    Cause cause;
    std::string text;
};

class CauseTextTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(CauseTextTest, SaysTheCauseInJapanese)
{
    EXPECT_EQ(causeText(GetParam().cause), GetParam().text);
}

// 404, 403 and 503 each have their own message, while 418 gets a general one, and all of them show
// the code. EROFS and EACCES share a message, and EIO is named in brackets. No message shows the
// detail text.
INSTANTIATE_TEST_SUITE_P(
    Causes, CauseTextTest,
    ::testing::Values(Case{{CauseKind::HttpStatus, 404, "HTTP status 404"}, "サーバーにありません（404）"},
                      Case{{CauseKind::HttpStatus, 403, {}}, "サーバーに断られました（403）"},
                      Case{{CauseKind::HttpStatus, 503, {}}, "サーバーに障害が起きています（503）"},
                      Case{{CauseKind::HttpStatus, 418, {}}, "サーバーが思わぬ応答をしました（418）"},
                      Case{Cause::ofErrno(ENOSPC, "write"), "書庫の容量が足りません"},
                      Case{Cause::ofErrno(EROFS, "open"), "書庫に書き込めません"},
                      Case{Cause::ofErrno(EACCES, "open"), "書庫に書き込めません"},
                      Case{Cause::ofErrno(EIO, "read"), "ファイルを操作できません（EIO）"},
                      Case{{CauseKind::CertificateRefused, 0, "SSL certificate problem"},
                           "サーバーの証明書を確認できません"},
                      Case{{CauseKind::Unknown, 0, {}}, "原因は分かりません"}));

TEST(CauseLogText, GivesKindCodeAndDetail)
{
    EXPECT_EQ(logText({CauseKind::HttpStatus, 404, "HTTP status 404"}), "HttpStatus 404: HTTP status 404");
    // With code 0 and no detail, only the kind name is written.
    EXPECT_EQ(logText({CauseKind::Stalled, 0, {}}), "Stalled");
}

} // namespace
