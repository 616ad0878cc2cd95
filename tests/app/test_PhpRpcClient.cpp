/*
 * Tests for the PHPRPC client, covering its PHP serialiser and parser directly and its network
 * calls through a fake HTTP server. In the network tests a server is started and usually given an
 * answer, a client is built on its URL, and the reply is then inspected. The helper Call turns the
 * asynchronous Invoke into a blocking step by running a local event loop until the handler fires.
 * Events must be processed for the server and the client to talk, so a test that bypasses Call
 * runs its own loop.
 */
#include "FakeHttpServer.h"
#include "app/PhpRpcClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

using namespace tarn;

namespace {

// Runs one call and waits for its handler (or gives up after `waitMs`).
std::optional<TPhpRpcReply> Call(TPhpRpcClient& client, const QString& function, const QVariantList& args,
                                 bool* handledOnUiThread = nullptr, bool* handledInsideInvoke = nullptr,
                                 int waitMs = 5000) {
    // Stays empty if the handler never runs, which lets callers tell "no reply" from a reply that
    // reports failure.
    std::optional<TPhpRpcReply> result;
    QEventLoop loop;
    bool invoking = true;
    client.Invoke(function, args, [&](const TPhpRpcReply& r) {
        result = r;
        if (handledOnUiThread)
            *handledOnUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        if (handledInsideInvoke)
            *handledInsideInvoke = invoking;
        loop.quit();
    });
    invoking = false;
    // A handler that ran inside Invoke has already set the result, and its quit() had no effect
    // because the loop was not running yet. Entering exec() then would sit out the whole waitMs.
    if (!result) {
        // The loop is the timer's context object, so a timer still pending when this function
        // returns is dropped with it.
        QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return result;
}

} // namespace

TEST(PhpRpc, SerialisesArgumentsAsPhpDoes) {
    // String lengths count UTF-8 bytes, not characters: the two characters 水文 give s:6. A quote
    // inside a string is not escaped, since the length alone marks the end. A whole double keeps
    // its type and prints as d:2.
    const struct {
        QVariant value;
        QByteArray expected;
    } rows[] = {
        {QVariantList{QStringLiteral("Tarn.Calder.Core"), 2.0},
         "a:2:{i:0;s:16:\"Tarn.Calder.Core\";i:1;d:2;}"},
        {QVariant(), "N;"},
        {true, "b:1;"},
        {false, "b:0;"},
        {-42, "i:-42;"},
        {0.1, "d:0.1;"},
        {2.5e-7, "d:2.5e-07;"},
        {QStringLiteral("水文"), "s:6:\"水文\";"},
        {QStringLiteral("a\"b"), "s:3:\"a\"b\";"},
        {QVariantList{}, "a:0:{}"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PhpSerialize(row.value), row.expected) << "row " << row.expected.toStdString();
}

TEST(PhpRpc, ReadsSerialisedValuesAndRefusesMalformedOnes) {
    QVariant v;
    ASSERT_TRUE(PhpUnserialize("s:6:\"水文\";", v));
    EXPECT_EQ(v.toString(), QStringLiteral("水文"));
    ASSERT_TRUE(PhpUnserialize("a:2:{i:0;i:7;i:1;d:-1.5;}", v));
    EXPECT_EQ(v.toList(), (QVariantList{7LL, -1.5}));
    // Keys other than 0, 1, 2... turn the array into a map, in which the integer key 5 becomes the
    // string "5". Its value is null, so the test asks whether the key exists instead of comparing
    // values.
    ASSERT_TRUE(PhpUnserialize("a:2:{s:1:\"k\";b:1;i:5;N;}", v));
    EXPECT_EQ(v.toMap().value("k"), QVariant(true));
    EXPECT_TRUE(v.toMap().contains("5"));
    ASSERT_TRUE(PhpUnserialize("d:INF;", v));
    EXPECT_TRUE(std::isinf(v.toDouble()));

    // One hundred nested arrays, each correctly opened and closed, so the nesting depth is the
    // only ground for refusing this input.
    QByteArray deep;
    for (int i = 0; i < 100; ++i)
        deep += "a:1:{i:0;";
    deep += "N;" + QByteArray(100, '}');
    const QByteArray bad[] = {
        "",
        "s:7:\"水文\";", // length past the quote
        "s:99:\"abc\";", // length past the end
        "s:-1:\"\";",
        "i:12x;",
        "d:1.5", // no terminator
        "b:2;",
        "a:2:{i:0;i:1;}",        // fewer elements than announced
        "a:1:{d:1.5;i:1;}",      // a key must be an integer or a string
        "O:8:\"stdClass\":0:{}", // objects are never accepted
        "r:1;",
        "i:1;i:2;", // trailing data
        deep,
    };
    for (const QByteArray& row : bad)
        EXPECT_FALSE(PhpUnserialize(row, v)) << "row " << row.left(40).toStdString();
}

TEST(PhpRpc, CallsTheServerAndDeliversTheAnswerLaterOnTheUiThread) {
    FakeHttpServer server;
    ASSERT_TRUE(server.Listening());
    server.Answer(200, PhpRpcAnswer(PhpString("{\"version\":\"2.1\"}"), "printed text"));
    TPhpRpcClient client(server.Url());
    // Both flags start at the opposite of the expected value, so the checks cannot pass unless the
    // handler really ran and set them.
    bool onUiThread = false, insideInvoke = true;
    const auto reply =
        Call(client, "GetAddInInfo", {QStringLiteral("Tarn.Calder.Core"), 2.0}, &onUiThread, &insideInvoke);
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->Ok) << reply->Error.toStdString();
    EXPECT_EQ(reply->ErrNo, 0);
    EXPECT_EQ(PhpResultText(reply->Result), "{\"version\":\"2.1\"}");
    EXPECT_EQ(reply->Output, "printed text");
    EXPECT_TRUE(onUiThread);
    EXPECT_FALSE(insideInvoke);

    ASSERT_EQ(server.Requests.size(), 1);
    const FakeHttpRequest& req = server.Requests[0];
    EXPECT_EQ(req.Method, "POST");
    EXPECT_EQ(req.Path, "/addin/rpc.php");
    EXPECT_TRUE(req.ContentType.startsWith("application/x-www-form-urlencoded"));
    EXPECT_EQ(req.Field("phprpc_func"), "GetAddInInfo");
    // The arguments travel as one serialised PHP array, encoded in base64 inside the form field.
    EXPECT_EQ(QByteArray::fromBase64(req.Field("phprpc_args").toLatin1()),
              "a:2:{i:0;s:16:\"Tarn.Calder.Core\";i:1;d:2;}");
}

TEST(PhpRpc, ReportsEveryKindOfFailure) {
    // Failures the client detects itself carry -1, while a number sent by the server is passed
    // through, as with 7 in the second row.
    const struct {
        const char* name;
        int status;
        QByteArray body;
        int errNo;
        const char* error; // part of the expected message, or "" for any
    } rows[] = {
        {"http error", 500, "oops", -1, ""},
        {"remote error", 200, PhpRpcAnswer(QByteArray(), {}, 7, "函数不存在"), 7, "函数不存在"},
        {"not phprpc", 200, "<html>hello</html>", -1, "no result"},
        {"bad base64", 200, "phprpc_result=\"@@@\";\r\nphprpc_errno=\"0\";\r\n", -1, "cannot be read"},
        {"bad serialisation", 200, PhpRpcAnswer("s:5:\"ab\";"), -1, "cannot be read"},
        {"bad errno", 200, "phprpc_result=\"Tjs=\";\r\nphprpc_errno=\"x\";\r\n", -1, "error number"},
    };
    for (const auto& row : rows) {
        FakeHttpServer server;
        server.Answer(row.status, row.body);
        TPhpRpcClient client(server.Url());
        const auto reply = Call(client, "GetAddInInfo", {});
        ASSERT_TRUE(reply.has_value()) << "row " << row.name;
        EXPECT_FALSE(reply->Ok) << "row " << row.name;
        EXPECT_EQ(reply->ErrNo, row.errNo) << "row " << row.name;
        EXPECT_FALSE(reply->Error.isEmpty()) << "row " << row.name;
        // Every string contains the empty string, so for the "http error" row only the non-empty
        // check above says anything about the message.
        EXPECT_TRUE(reply->Error.contains(QString::fromUtf8(row.error)))
            << "row " << row.name << ": " << reply->Error.toStdString();
    }
}

TEST(PhpRpc, FailsWithoutCallingWhatIsNoWebServer) {
    // Declared outside the block so that the URL outlives the server that supplied it.
    QUrl closed;
    {
        FakeHttpServer gone; // its port is closed again when it goes
        closed = gone.Url();
    }
    for (const QUrl& url :
         {QUrl("ftp://127.0.0.1/x"), QUrl("file:///etc/passwd"), QUrl("http:///nohost"), closed}) {
        TPhpRpcClient client(url);
        bool insideInvoke = true;
        const auto reply = Call(client, "GetAddInInfo", {}, nullptr, &insideInvoke);
        ASSERT_TRUE(reply.has_value()) << "row " << url.toString().toStdString();
        EXPECT_FALSE(reply->Ok) << "row " << url.toString().toStdString();
        EXPECT_FALSE(reply->Error.isEmpty()) << "row " << url.toString().toStdString();
        // Even a URL that can be rejected at once must report after Invoke has returned, so
        // callers have a single order of events to handle.
        EXPECT_FALSE(insideInvoke) << "row " << url.toString().toStdString();
    }
}

TEST(PhpRpc, GivesUpOnAServerThatNeverAnswers) {
    FakeHttpServer server;
    server.NeverAnswer();
    TPhpRpcClient client(server.Url());
    // Must stay well below the 10000 ms that Call waits. Otherwise Call gives up first and returns
    // no reply at all.
    client.SetTimeout(300);
    const auto reply = Call(client, "GetAddInInfo", {}, nullptr, nullptr, 10000);
    ASSERT_TRUE(reply.has_value());
    EXPECT_FALSE(reply->Ok);
    // The request did arrive, so the failure comes from the missing answer and not from the
    // connection, and the call was not repeated.
    EXPECT_EQ(server.Requests.size(), 1);
}

TEST(PhpRpc, NoHandlerRunsAfterTheClientIsGone) {
    FakeHttpServer server;
    server.NeverAnswer();
    // Lives outside the client's block, so a handler that ran late would still write to a valid
    // variable and be noticed.
    bool called = false;
    {
        TPhpRpcClient client(server.Url());
        client.Invoke("GetAddInInfo", {}, [&](const TPhpRpcReply&) { called = true; });
        QEventLoop loop;
        // Gives the request 200 ms to get under way, so that the client is destroyed in the middle
        // of a call.
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Delivers whatever the destruction left in the queue before the flag is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}
