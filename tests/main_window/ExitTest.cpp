/*
 * Tests the two ways the main window ends. Clicking Button4 removes the work folder tree but
 * leaves the library folder and its files, while closing the window keeps the work folder. Each
 * test builds its own WindowUnderTest and arranges what stands at the work folder's name (nested
 * files, a directory link, a plain file, or nothing) before clicking. It then checks the file
 * system afterwards. One test runs the real event loop to see that the button ends it with code 0.
 */
#include "WindowTestSupport.h"

#include <QPushButton>
#include <QTimer>

#include <fstream>

namespace {

// Creates any missing parent folders first, so a file several levels deep is written in one call;
// binary mode writes the text byte for byte.
void writeFile(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
}

} // namespace

// The two ways out: the exit button clears the work folder, closing does not.
class ExitTest : public QObject
{
    Q_OBJECT

private slots:
    void theExitButtonDeletesTheWorkFolderTree()
    {
        WindowUnderTest window;
        // A library file under non-ASCII names, checked below to survive the removal of the work
        // folder beside it.
        const std::filesystem::path stored = window.folder.libraryFolder() / u8"作者" / u8"作品.txt";
        writeFile(stored, "text");
        writeFile(window.folder.workFolder() / "work.zip", "archive");
        writeFile(window.folder.workFolder() / "unpacked" / "inner" / "work.txt", "text");

        // The click goes through the widget, so the button's connection is exercised rather than
        // the handler alone.
        QTest::mouseClick(window.control<QPushButton>("Button4"), Qt::LeftButton);

        QVERIFY(!std::filesystem::exists(window.folder.workFolder()));
        QVERIFY(std::filesystem::is_directory(window.folder.libraryFolder()));
        QVERIFY(std::filesystem::is_regular_file(stored));
    }

    void theExitButtonEndsTheEventLoop()
    {
        WindowUnderTest window;
        window.show();
        auto* button = window.control<QPushButton>("Button4");
        // The click is queued with zero delay so it runs only once exec() below has started the
        // loop; a click before exec would have no loop to end.
        QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        // Should the button not end the loop, this ends it with another code.
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(7); });
        // exec returns 0 only if the button ended the loop; the fallback timer would make it 7.
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!std::filesystem::exists(window.folder.workFolder()));
    }

    void aLinkInPlaceOfTheWorkFolderIsRemovedNotFollowed()
    {
        WindowUnderTest window;
        QTemporaryDir elsewhere;
        const std::filesystem::path kept = toPath(elsewhere.path()) / "kept.txt";
        writeFile(kept, "kept");
        // The real folder goes first, so the link can take its name and point at a directory
        // holding a file that must outlive the exit.
        std::filesystem::remove_all(window.folder.workFolder());
        std::filesystem::create_directory_symlink(toPath(elsewhere.path()), window.folder.workFolder());

        window.form->Button4Click();

        // symlink_status looks at the link itself, so a dangling link still counts as existing
        // here; status would follow it and miss it.
        QVERIFY(!std::filesystem::exists(std::filesystem::symlink_status(window.folder.workFolder())));
        QVERIFY(std::filesystem::is_regular_file(kept));
    }

    void theExitButtonWithoutAWorkFolderStillEnds()
    {
        WindowUnderTest window;
        std::filesystem::remove_all(window.folder.workFolder());
        window.form->Button4Click();
        QVERIFY(!std::filesystem::exists(window.folder.workFolder()));
        // Finding nothing to delete shows no message.
        QVERIFY(window.dialogs.messages.empty());
    }

    // The work folder's name is the program's own: whatever stands there is
    // removed as the folder would be, as start-up replaces it with a folder.
    void aFileInPlaceOfTheWorkFolderIsRemovedLikeIt()
    {
        WindowUnderTest window;
        std::filesystem::remove_all(window.folder.workFolder());
        writeFile(window.folder.workFolder(), "not a folder");
        window.form->Button4Click();
        QVERIFY(!std::filesystem::exists(std::filesystem::symlink_status(window.folder.workFolder())));
        QVERIFY(std::filesystem::is_directory(window.folder.libraryFolder()));
    }

    void theExitButtonMakesNoLibraryThatIsGone()
    {
        WindowUnderTest window;
        std::filesystem::remove_all(window.folder.libraryFolder());
        window.form->Button4Click();
        // The exit must not create the library folder again.
        QVERIFY(!std::filesystem::exists(std::filesystem::symlink_status(window.folder.libraryFolder())));
    }

    void closingTheWindowLeavesTheWorkFolder()
    {
        WindowUnderTest window;
        window.show();
        writeFile(window.folder.workFolder() / "work.zip", "archive");

        // close() returns true only if the window accepted the close; resetting form then destroys
        // it, so whatever runs on destruction has run before the check.
        QVERIFY(window.form->close());
        window.form.reset();

        QVERIFY(std::filesystem::is_regular_file(window.folder.workFolder() / "work.zip"));
    }
};

QTEST_MAIN(ExitTest)
#include "ExitTest.moc"
