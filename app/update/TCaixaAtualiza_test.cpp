// The dialog against a loopback update server with scripted replies.
#include "app/update/TCaixaAtualiza.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace std::chrono_literals;

#include "platform/qt/qtglue/Messenger.h"
#include "testkit/files/Shots.h"
#include "testkit/files/TempDir.h"
#include "testkit/servers/LoopbackServer.h"

using namespace vorel;
using platform::MsgIcon;
using platform::testing::LoopbackServer;

namespace {

// The HEAD answer for every scripted check, and the header part of each successful GET answer.
const std::string kOk = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";

// Scripted replies for one check: the HEAD's, then the GET's with body.
std::vector<LoopbackServer::Reply> Check(const std::string& body) { return {{kOk}, {kOk + body}}; }

// Holds one test's environment: a temporary directory whose vorel.ini holds the given text, a
// messenger that records every box, and the application title, which the boxes use as their
// caption.
struct Program {
    platform::testing::TempDir dir;
    platform::ScriptedMessenger messages;
    explicit Program(const std::string& ini) {
        platform::SetApplicationTitle("Vorel - Electronics");
        std::ofstream(dir.Path() / "vorel.ini") << ini;
    }
    // Points the update section at the loopback server with a one-second TempoLimite. The timing
    // tests count on that limit.
    static std::string ServerIni(const LoopbackServer& s) {
        return "[Atualizacao]\r\nServidor=" + s.Address() + "\r\nTempoLimite=1\r\n";
    }
    // Returns the recorded message texts in the order they were shown.
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& b : messages.shown) t.push_back(b.text);
        return t;
    }
};

std::string ReadAll(const std::string& path) {
    // Reads the file in binary mode, so line endings are compared byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// The first two arguments fill the two "current version" labels exactly as given. With an empty
// ini, the first list item is selected and resolves to the default update host.
TEST(UpdateDialog, OpensWithTheMainWindowsVersionsAndTheListServer) {
    Program p("");
    TCaixaAtualiza dlg("n/a", "2.0", p.dir.Path().string());
    EXPECT_EQ(dlg.windowTitle(), "Verify updates");
    EXPECT_EQ(dlg.VersaoCorrente->text(), "n/a");
    EXPECT_EQ(dlg.VersaoCorrenteBD->text(), "2.0");
    EXPECT_EQ(dlg.VersaoDisponivel->text(), "0");
    EXPECT_EQ(dlg.Servidor->currentIndex(), 0);
    EXPECT_EQ(dlg.Servidor->currentText(), "International (1)");
    EXPECT_EQ(dlg.UpdateServer(), "updates.vorel.example");
    EXPECT_FALSE(dlg.Dados->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.BuscaAtualizacao.NoCache);
}

TEST(UpdateDialog, ReportsNewerVersionsAndFillsTheLabels) {
    // The second line carries blanks on both sides. The label shows it trimmed as "1.75", while
    // Dados keeps the raw text with CRLF turned into LF and no final newline.
    LoopbackServer server(Check("2.5\r\n 1.75 \r\n"));
    Program p(Program::ServerIni(server));
    TCaixaAtualiza dlg("n/a", "n/a", p.dir.Path().string());
    dlg.VerificarAtualizacoes->click();
    ASSERT_EQ(p.messages.shown.size(), 1u);
    // Against "n/a", both server versions count as newer, so both "mais recente" lines appear.
    EXPECT_EQ(p.messages.shown[0].text,
              "Existem atualizações no Servidor:\n\n"
              "A versão do software no site da Web é mais recente.\n"
              "A versão do Banco de Dados no site da Web é mais recente.");
    EXPECT_EQ(p.messages.shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(p.messages.shown[0].caption, "Vorel - Electronics");
    EXPECT_EQ(dlg.VersaoDisponivel->text(), "2.5");
    EXPECT_EQ(dlg.VersaoDisponivelBD->text(), "1.75");
    EXPECT_EQ(dlg.Dados->toPlainText(), "2.5\n 1.75 ");
    // The check sends a HEAD and then a GET for /versao2p.txt, both HTTP/1.0 with no extra headers
    // when no proxy is used.
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"HEAD /versao2p.txt HTTP/1.0\r\n\r\n",
                                                           "GET /versao2p.txt HTTP/1.0\r\n\r\n"}));
    // Once the check ends, the dialog is no longer checking and the button is enabled again.
    EXPECT_FALSE(dlg.Checking());
    EXPECT_TRUE(dlg.VerificarAtualizacoes->isEnabled());
}

// Each case gets a fresh server and a dialog with installed versions "1.0". A first line of "0"
// gives the "no more updates" notice. HTML, a single line or an empty body give the data error. An
// error status on the HEAD shows only its reason phrase, and no GET follows. A broken GET reply
// gives a transport message naming the host. In every case, VersaoDisponivel stays "0".
TEST(UpdateDialog, NoMoreUpdatesWrongDataAndClientErrors) {
    struct Case {
        std::vector<LoopbackServer::Reply> replies;
        std::string message;
        MsgIcon icon;
    };
    const std::string dataError = "Ocorreu um erro ao recuperar dados do Servidor da Web. Tente outro Servidor.";
    // Worked cases: Content-Length 13 with the 7-byte body "9.9\r\n20" is reported as 7 of 13.
    // Headers claiming 9 and 13 conflict. An interim 100 is skipped, so the 404 after it is what
    // counts. A 302 is not followed.
    const std::vector<Case> cases = {
        {Check("0\r\n3\r\n"),
         "Esta versão do Vorel Eletrônica não conta mais com atualizações. A nova versão já está disponível no site "
         "da Web.",
         MsgIcon::Information},
        {Check("<html>\r\n<body>\r\n"), dataError, MsgIcon::Error},
        {Check("2.5"), dataError, MsgIcon::Error},  // one line only
        {Check(""), dataError, MsgIcon::Error},
        {{{"HTTP/1.0 404 Not Found\r\n\r\n"}}, "Not Found", MsgIcon::Error},
        {{{"HTTP/1.1 404 Not Found\r\nContent-Length: 6\r\n\r\n2\r\n2\r\n"}}, "Not Found", MsgIcon::Error},
        {{{"HTTP/1.1 500 Internal Server Error\r\n\r\n"}}, "Internal Server Error", MsgIcon::Error},
        // Replies that are not whole or not the GET's own never show versions.
        {{{kOk}, {"HTTP/1.0 200 OK\r\nContent-Length: 13\r\n\r\n9.9\r\n20"}},
         "Reply from host 127.0.0.1 ended after 7 of 13 bytes", MsgIcon::Error},
        {{{kOk}, {"HTTP/2 404 Not Found\r\n\r\n9.9\r\n20\r\n"}},
         "Bad status line from host 127.0.0.1: HTTP/2 404 Not Found", MsgIcon::Error},
        {{{kOk}, {"HTTP/1.0 200 OK\r\nContent-Length: 9\r\nContent-Length: 13\r\n\r\n9.9\r\n20\r\n"}},
         "Conflicting Content-Length from host 127.0.0.1: 9 and 13", MsgIcon::Error},
        {{{kOk}, {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\n\r\n9.9\r\n20\r\n"}}, "Not Found",
         MsgIcon::Error},
        {{{kOk}, {"HTTP/1.0 302 Found\r\nLocation: /elsewhere\r\n\r\n9.9\r\n20\r\n"}},
         "Unexpected status 302 Found from host 127.0.0.1", MsgIcon::Error},
    };
    for (const Case& c : cases) {
        LoopbackServer server(c.replies);
        Program p(Program::ServerIni(server));
        TCaixaAtualiza dlg("1.0", "1.0", p.dir.Path().string());
        dlg.VerificarAtualizacoes->click();
        ASSERT_EQ(p.messages.shown.size(), 1u) << c.message;
        EXPECT_EQ(p.messages.shown[0].text, c.message);
        EXPECT_EQ(p.messages.shown[0].icon, c.icon) << c.message;
        EXPECT_EQ(dlg.VersaoDisponivel->text(), "0");
        EXPECT_FALSE(dlg.Checking());
    }
}

// The proxy text is typed with blanks around it and is still reached, so it is trimmed. Through a
// proxy, the request line carries the absolute URL of the default host.
TEST(UpdateDialog, ProxySettingsAndUncheckingClearsTheProxy) {
    LoopbackServer proxy({{kOk}, {kOk + "3\r\n3\r\n"}, {kOk}, {kOk + "3\r\n3\r\n"}});
    Program p("[Atualizacao]\r\nTempoLimite=3\r\n");  // the default update server: only the proxy reaches it
    TCaixaAtualiza dlg("1", "1", p.dir.Path().string());
    dlg.UsarProxy->setChecked(true);
    EXPECT_TRUE(dlg.Proxy->isEnabled());
    dlg.Proxy->setText(" " + QString::fromStdString(proxy.Address()) + " ");
    dlg.VerificarAtualizacoes->click();
    dlg.CacheProxy->setChecked(true);
    dlg.VerificarAtualizacoes->click();
    const std::string url = "http://updates.vorel.example/versao2p.txt";
    EXPECT_EQ(proxy.Requests(), (std::vector<std::string>{
                                    "HEAD " + url + " HTTP/1.0\r\nPragma: no-cache\r\n\r\n",
                                    "GET " + url + " HTTP/1.0\r\nPragma: no-cache\r\n\r\n",
                                    "HEAD " + url + " HTTP/1.0\r\n\r\n",
                                    "GET " + url + " HTTP/1.0\r\n\r\n",
                                }));
    ASSERT_EQ(p.messages.shown.size(), 2u);
    // Unchecked, the check goes straight to the server, which never resolves.
    dlg.UsarProxy->setChecked(false);
    dlg.VerificarAtualizacoes->click();
    // Unchecking UsarProxy clears both the proxy address and NoCache. The proxy receives nothing
    // further, so it still has 4 requests.
    EXPECT_EQ(dlg.BuscaAtualizacao.Proxy, "");
    EXPECT_FALSE(dlg.BuscaAtualizacao.NoCache);
    ASSERT_EQ(p.messages.shown.size(), 3u);
    EXPECT_EQ(p.messages.shown[2].text, "Couldn't resolve hostname updates.vorel.example");
    EXPECT_EQ(p.messages.shown[2].icon, MsgIcon::Error);
    EXPECT_EQ(proxy.Requests().size(), 4u);
}

// In a fresh dialog, typed text with no earlier check resolves an empty host name, so the message
// ends after "hostname " and the server receives nothing.
TEST(UpdateDialog, TypedServerNameLeavesTheUrlAsItWas) {
    LoopbackServer server({{kOk}, {kOk + "2\r\n2\r\n"}, {kOk}, {kOk + "2\r\n2\r\n"}});
    Program p(Program::ServerIni(server));
    {
        TCaixaAtualiza dlg("1", "1", p.dir.Path().string());
        dlg.Servidor->setEditText("my.own.server");
        dlg.VerificarAtualizacoes->click();
        ASSERT_EQ(p.messages.shown.size(), 1u);
        EXPECT_EQ(p.messages.shown[0].text, "Couldn't resolve hostname ");
        EXPECT_TRUE(server.Requests().empty());
    }
    TCaixaAtualiza dlg("1", "1", p.dir.Path().string());
    dlg.VerificarAtualizacoes->click();  // the list item: the configured server
    dlg.Servidor->setEditText("my.own.server");
    // After a check on the list item, typing a name and checking again reuses the first URL.
    // Request index 2 is therefore that second check's HEAD to the same path.
    dlg.VerificarAtualizacoes->click();  // the URL of the first check again
    EXPECT_EQ(server.Requests().size(), 4u);
    EXPECT_EQ(server.Requests()[2], "HEAD /versao2p.txt HTTP/1.0\r\n\r\n");
}

TEST(UpdateDialog, WebsiteButtonOpensTheDownloadPage) {
    Program p("[Atualizacao]\r\nServidor=updates.example:8000\r\n");
    const std::string log = (p.dir.Path() / "shell.log").string();
    // VOREL_SHELL_LOG names a file where each shell open is written as a tab-separated line. The
    // variable is cleared again before the file is compared.
    setenv("VOREL_SHELL_LOG", log.c_str(), 1);
    TCaixaAtualiza dlg("1", "1", p.dir.Path().string());
    dlg.IrAoSiteDaWeb->click();
    dlg.Servidor->setEditText("typed");
    dlg.IrAoSiteDaWeb->click();
    unsetenv("VOREL_SHELL_LOG");
    // The configured server gives its download.html URL. Typed text gives an empty URL field.
    EXPECT_EQ(ReadAll(log), "open\thttp://updates.example:8000/download.html\t\tnormal\nopen\t\t\tnormal\n");
}

// The server sends nothing. With TempoLimite=1, the check must end well under four seconds. More
// than 5 ticks at 50 ms shows the event loop kept running during the wait.
TEST(UpdateDialog, SilentServerEndsAtTheTimeLimitWithTheWindowAlive) {
    LoopbackServer server({{"", true}});
    Program p(Program::ServerIni(server));  // TempoLimite=1
    TCaixaAtualiza dlg("1", "1", p.dir.Path().string());
    dlg.show();
    int ticks = 0;
    bool commandsDuringWait = false, closeDuringWait = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;  // timers run: the window is processing its events
        // The flags accumulate over every tick. A single tick with the check or website button
        // enabled, or with Fechar disabled, fails the test.
        commandsDuringWait |= dlg.VerificarAtualizacoes->isEnabled() || dlg.IrAoSiteDaWeb->isEnabled();
        closeDuringWait |= dlg.Fechar->isEnabled();
    });
    tick.start(50);
    const auto start = std::chrono::steady_clock::now();
    dlg.VerificarAtualizacoes->click();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_GT(ticks, 5);
    EXPECT_FALSE(commandsDuringWait);
    EXPECT_TRUE(closeDuringWait);
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(p.Texts(), std::vector<std::string>{"Timed out waiting for data from host 127.0.0.1"});
    EXPECT_TRUE(dlg.VerificarAtualizacoes->isEnabled());
    // Once the check ends, the busy cursor is gone.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A server that keeps the connection after a complete reply is answered
// all the same; servers that flood or drip end the check within TempoLimite
// with a message that says why, while the window goes on serving its events.
TEST(UpdateDialog, MisbehavingServersEndTheCheckInTime) {
    using Reply = LoopbackServer::Reply;
    // Each case scripts only the GET. Keep-alive: Content-Length 8 is read exactly as "1.0\r\n1.0"
    // without waiting for the close. Body flood: 10 bytes give "1\r\n1\r\n1\r\n1", whose first two
    // lines match installed "1". With no length, a body past 65536 bytes fails. Headers past 100
    // lines or 16384 bytes fail. A dripping server runs into the time limit.
    struct Case {
        const char* what;
        Reply get;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"keep-alive", Reply{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n1.0\r\n1.0\r\n", .holdOpen = true},
         "Existem atualizações no Servidor:\n\nSua cópia do software já está atualizada.\n"
         "Sua cópia do Banco de Dados já está atualizada."},
        {"body flood", Reply{.bytes = "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n", .endless = "1\r\n"},
         "Existem atualizações no Servidor:\n\nSua cópia do software já está atualizada.\n"
         "Sua cópia do Banco de Dados já está atualizada."},
        {"endless body", Reply{.bytes = kOk, .endless = std::string(4096, '1')},
         "Reply from host 127.0.0.1 larger than 65536 bytes"},
        {"header flood", Reply{.bytes = "HTTP/1.0 200 OK\r\n", .endless = "X-Flood: 1\r\n"},
         "Reply header from host 127.0.0.1 longer than 100 lines or 16384 bytes"},
        {"dripping server", Reply{.bytes = kOk + "1.0\r\n1.0\r\n", .drip = 200ms},
         "Timed out waiting for data from host 127.0.0.1"},
    };
    for (const Case& c : cases) {
        LoopbackServer server({{kOk}, c.get});
        Program p(Program::ServerIni(server));  // TempoLimite=1
        TCaixaAtualiza dlg("1", "1", p.dir.Path().string());
        dlg.show();
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(50);
        const auto start = std::chrono::steady_clock::now();
        dlg.VerificarAtualizacoes->click();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::seconds(4)) << c.what;
        // Ticks are counted only for checks that took longer than 500 ms. Faster cases end before
        // a 50 ms timer could tick reliably.
        if (took > std::chrono::milliseconds(500)) {
            EXPECT_GT(ticks, 2) << c.what;  // a long check kept the window's timers running
        }
        EXPECT_EQ(p.Texts(), std::vector<std::string>{c.message}) << c.what;
        // Dados never holds more than 16 characters, so flooded bytes do not reach the memo.
        EXPECT_LE(dlg.Dados->toPlainText().size(), 16) << c.what;
        EXPECT_FALSE(dlg.Checking());
        EXPECT_TRUE(dlg.isVisible());
    }
}

TEST(UpdateDialog, ClosingDuringACheckAbandonsItSilently) {
    // A silent server, and servers whose bytes keep coming (header, body)
    // for far longer than the test waits.
    using Reply = LoopbackServer::Reply;
    // The second reply is the GET, except for the silent case, where the HEAD is silent as well.
    // The header reply drops kOk's final CRLF, so its header never ends.
    const std::vector<Reply> gets = {
        {.bytes = "", .silent = true},
        {.bytes = kOk.substr(0, kOk.size() - 2) + "X-Long: " + std::string(15000, 'h'), .drip = 1ms},
        {.bytes = "HTTP/1.0 200 OK\r\nContent-Length: 60000\r\n\r\n" + std::string(60000, '1'), .drip = 1ms},
    };
    // Nine runs: way / 3 picks the server and way % 3 picks how the dialog is closed.
    // TempoLimite=30 means only the close can end the check within the 5-second bound.
    for (int way = 0; way < 9; ++way) {
        LoopbackServer server({gets[way / 3].silent ? gets[0] : Reply{kOk}, gets[way / 3]});
        Program p("[Atualizacao]\r\nServidor=" + server.Address() + "\r\nTempoLimite=30\r\n");
        TCaixaAtualiza dlg("1", "1", p.dir.Path().string());
        dlg.show();
        // The timer fires 200 ms into the check, while the click is still waiting on the server.
        QTimer::singleShot(200, [&] {
            if (way % 3 == 0) dlg.Fechar->click();
            if (way % 3 == 1) dlg.reject();  // Escape
            if (way % 3 == 2) dlg.close();   // the title bar
        });
        const auto start = std::chrono::steady_clock::now();
        dlg.VerificarAtualizacoes->click();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << way;
        // A closed check shows no message, leaves no connection open and leaves no override cursor
        // behind.
        EXPECT_TRUE(p.messages.shown.empty()) << way;
        EXPECT_FALSE(dlg.isVisible()) << way;
        EXPECT_FALSE(dlg.Checking());
        EXPECT_FALSE(dlg.BuscaAtualizacao.Connected());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST(UpdateDialog, Screenshots) {
    const std::optional<QString> out = platform::testing::ShotsDir();
    // Screenshots are written only when a shots directory is configured; otherwise the test is
    // skipped.
    if (!out) GTEST_SKIP() << "VOREL_SHOTS_DIR not set";
    LoopbackServer server(Check("2.5\r\n1.75\r\n"));
    Program p(Program::ServerIni(server));
    TCaixaAtualiza dlg("n/a", "n/a", p.dir.Path().string());
    dlg.UsarProxy->setChecked(false);
    dlg.show();
    dlg.VerificarAtualizacoes->click();
    QApplication::processEvents();
    const QImage shot = dlg.grab().toImage();
    // The dialog is centred on each screen size: the offset is (800 − width) / 2 across and (600 −
    // height) / 2 down for the smallest. The test also confirms the dialog fits every size.
    for (QSize screen : {QSize(800, 600), QSize(1024, 768), QSize(1920, 1080)}) {
        QImage canvas(screen, QImage::Format_RGB32);
        canvas.fill(QColor(0, 128, 128));
        QPainter painter(&canvas);
        painter.drawImage((screen.width() - shot.width()) / 2, (screen.height() - shot.height()) / 2, shot);
        painter.end();
        platform::testing::SaveShot(canvas,
                                    QString("%1/update-%2x%3.png").arg(*out).arg(screen.width()).arg(screen.height()));
        EXPECT_LE(shot.width(), screen.width());
        EXPECT_LE(shot.height(), screen.height());
    }
}
