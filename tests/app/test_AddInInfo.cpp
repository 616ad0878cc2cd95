#include "FakeHttpServer.h"
#include "app/AddInInfo.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarn;
using nlohmann::ordered_json;

namespace {

ordered_json SampleSettings() {
    return ordered_json::parse(R"({"version":"2.0","remoteversion":"2.0",
        "tips":[{"title":"旧提示","fontcolor":0}],"titles":["旧标题"],
        "config":{"withmatchline":true},"custom":[1,2,3]})");
}

// Records what the exchange does to the window, in order.
class FakeHost : public IAddInInfoHost {
  public:
    ordered_json settings = SampleSettings();
    QStringList calls;
    ordered_json& Settings() override { return settings; }
    void StopTipTimer() override { calls << "stop"; }
    void StartTipTimer() override { calls << "start"; }
    void ReloadTipsAndTitles() override { calls << "reload"; }
    void SaveSettings() override {
        calls << "save:" + QString::fromStdString(settings["remoteversion"].dump());
    }
    void ShowNewVersion() override { calls << "newversion"; }
};

const char* GoodAnswer =
    R"({"version":"2.1","tips":[{"title":"新提示","fontcolor":255,"link":"https://tarn.example.org/t"},
    {"title":"第二条"}],"titles":["年最大洪峰流量","年最大24小时洪量"],"extra":true})";

} // namespace

TEST(AddInInfo, NewerVersionIsANumericComparison) {
    const struct {
        const char* settings;
        bool newer;
    } rows[] = {
        {R"({"version":"2.0","remoteversion":"2.1"})", true},
        {R"({"version":"2.0","remoteversion":"2.0"})", false},
        {R"({"version":"2.0","remoteversion":"1.9"})", false},
        {R"({"version":"2.9","remoteversion":"2.10"})", false}, // decimals, not release numbering
        {R"({"version":"2.0","remoteversion":3})", true},
        {R"({"version":"2.0"})", false},
        {R"({"version":"2.0","remoteversion":"abc"})", false},
        {R"({"version":"2.0","remoteversion":""})", false},
        {R"({"version":"2.0","remoteversion":"2.1x"})", false},
        {R"({"remoteversion":"2.1"})", true}, // an unknown installed version counts as 0
        {R"({"version":"abc","remoteversion":"2.1"})", true},
        {R"({"version":"abc","remoteversion":"abc"})", false},
        {R"({})", false},
        {R"([1,2])", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(HasNewerVersion(ordered_json::parse(row.settings)), row.newer) << "row " << row.settings;
}

TEST(AddInInfo, GoodAnswerReplacesVersionTipsAndTitlesOnly) {
    ordered_json settings = SampleSettings();
    ASSERT_TRUE(ApplyAddInAnswer(settings, QString::fromUtf8(GoodAnswer)));
    const ordered_json answer = ordered_json::parse(GoodAnswer);
    EXPECT_EQ(settings["remoteversion"], "2.1");
    EXPECT_EQ(settings["tips"], answer["tips"]);
    EXPECT_EQ(settings["titles"], answer["titles"]);
    EXPECT_EQ(settings["version"], "2.0");
    EXPECT_EQ(settings["config"], SampleSettings()["config"]);
    EXPECT_EQ(settings["custom"], SampleSettings()["custom"]);
    EXPECT_FALSE(settings.contains("extra"));
    // Keys keep their places, so the rewritten file differs only where the answer put new values.
    std::vector<std::string> keys;
    for (const auto& item : settings.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"version", "remoteversion", "tips", "titles", "config", "custom"}));

    // A numeric version is kept as text, like the file supplied with the application.
    ordered_json second = SampleSettings();
    ASSERT_TRUE(ApplyAddInAnswer(second, R"({"version":2.5,"tips":[],"titles":[]})"));
    EXPECT_EQ(second["remoteversion"], "2.5");

    // English presets come and go with the titles they belong to.
    ordered_json english = SampleSettings();
    english["titles_en"] = {"old English preset"};
    ASSERT_TRUE(
        ApplyAddInAnswer(english, R"({"version":"2.1","tips":[],"titles":["新"],"titles_en":["New"]})"));
    EXPECT_EQ(english["titles_en"], ordered_json::array({"New"}));
    ASSERT_TRUE(ApplyAddInAnswer(english, R"({"version":"2.1","tips":[],"titles":["更新"]})"));
    EXPECT_FALSE(english.contains("titles_en")) << "no English beside titles it does not belong to";
    english["titles_en"] = {"old"};
    ASSERT_TRUE(
        ApplyAddInAnswer(english, R"({"version":"2.1","tips":[],"titles":["更新"],"titles_en":[1]})"));
    EXPECT_FALSE(english.contains("titles_en"));
}

TEST(AddInInfo, UnusableAnswerChangesNothing) {
    const char* rows[] = {
        "",
        "not json",
        R"(["version","tips","titles"])",
        R"("{\"version\":\"2.1\"}")",
        R"({"tips":[],"titles":[]})",
        R"({"version":"2.1","titles":[]})",
        R"({"version":"2.1","tips":[]})",
        R"({"version":"beta","tips":[],"titles":[]})",
        R"({"version":"2.1","tips":{},"titles":[]})",
        R"({"version":"2.1","tips":["text"],"titles":[]})",
        R"({"version":"2.1","tips":[{"title":5}],"titles":[]})",
        R"({"version":"2.1","tips":[{"title_en":5}],"titles":[]})",
        R"({"version":"2.1","tips":[{"fontcolor":"red"}],"titles":[]})",
        R"({"version":"2.1","tips":[],"titles":"a"})",
        R"({"version":"2.1","tips":[],"titles":["a",1]})",
        R"({"version":"2.1","tips":[],"titles":[]} trailing)",
    };
    for (const char* row : rows) {
        ordered_json settings = SampleSettings();
        EXPECT_FALSE(ApplyAddInAnswer(settings, QString::fromUtf8(row))) << "row " << row;
        EXPECT_EQ(settings, SampleSettings()) << "row " << row;
    }
}

TEST(AddInInfo, ExchangeWithTheServiceUpdatesAndSavesTheSettings) {
    FakeHttpServer server;
    server.Answer(200, PhpRpcAnswer(PhpString(GoodAnswer), "served"));
    FakeHost host;
    TAddInInfoExchange exchange(host);
    QSignalSpy finished(&exchange, &TAddInInfoExchange::Finished);
    ASSERT_TRUE(exchange.Request(server.Url().toString()));
    EXPECT_TRUE(host.calls.isEmpty()); // nothing happens before the answer arrives
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(host.calls, (QStringList{"stop", "reload", "save:\"2.1\"", "newversion", "start"}));
    EXPECT_EQ(host.settings["titles"], ordered_json::parse(GoodAnswer)["titles"]);

    ASSERT_EQ(server.Requests.size(), 1);
    EXPECT_EQ(server.Requests[0].Field("phprpc_func"), "GetAddInInfo");
    EXPECT_EQ(QByteArray::fromBase64(server.Requests[0].Field("phprpc_args").toLatin1()),
              "a:2:{i:0;s:16:\"Tarn.Calder.Core\";i:1;d:2;}");

    // The same version as installed: saved, but no notice.
    server.Answer(200, PhpRpcAnswer(PhpString(R"({"version":"2.0","tips":[],"titles":[]})")));
    host.calls.clear();
    ASSERT_TRUE(exchange.Request(server.Url().toString()));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(host.calls, (QStringList{"stop", "reload", "save:\"2.0\"", "start"}));
}

TEST(AddInInfo, BadAnswerLeavesSettingsAndRestartsTheTimer) {
    const QByteArray rows[] = {
        PhpRpcAnswer(PhpString("<html>maintenance</html>")),
        PhpRpcAnswer(PhpString(R"({"version":"2.1","tips":[]})")),
        PhpRpcAnswer("i:42;"),
    };
    for (const QByteArray& row : rows) {
        FakeHttpServer server;
        server.Answer(200, row);
        FakeHost host;
        TAddInInfoExchange exchange(host);
        QSignalSpy finished(&exchange, &TAddInInfoExchange::Finished);
        ASSERT_TRUE(exchange.Request(server.Url().toString()));
        ASSERT_TRUE(finished.wait(5000)) << "row " << row.toStdString();
        EXPECT_FALSE(finished.at(0).at(0).toBool()) << "row " << row.toStdString();
        EXPECT_EQ(host.settings, SampleSettings()) << "row " << row.toStdString();
        EXPECT_EQ(host.calls, (QStringList{"stop", "start"})) << "row " << row.toStdString();
    }
}

TEST(AddInInfo, FailedCallTouchesNothing) {
    FakeHttpServer server;
    server.Answer(500, "internal error");
    FakeHost host;
    TAddInInfoExchange exchange(host);
    QSignalSpy finished(&exchange, &TAddInInfoExchange::Finished);
    ASSERT_TRUE(exchange.Request(server.Url().toString()));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(host.calls.isEmpty()); // the timer was never stopped, so it runs on
    EXPECT_EQ(host.settings, SampleSettings());
}

TEST(AddInInfo, NoAddressMeansNoCall) {
    FakeHost host;
    TAddInInfoExchange exchange(host);
    for (const QString& address :
         {QString(), QString("   "), QString("ftp://127.0.0.1/"), QString("not a url")}) {
        EXPECT_FALSE(exchange.Request(address)) << "row '" << address.toStdString() << "'";
        EXPECT_EQ(exchange.Client(), nullptr) << "row '" << address.toStdString() << "'";
    }
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST(AddInInfo, ServiceAddressComesFromTheConfigObject) {
    const struct {
        const char* settings;
        const char* address;
    } rows[] = {
        {R"({"config":{"addinservice":" http://127.0.0.1:8080/rpc.php "}})", "http://127.0.0.1:8080/rpc.php"},
        {R"({"config":{"addinservice":""}})", ""},
        {R"({"config":{"addinservice":5}})", ""},
        {R"({"config":{}})", ""},
        {R"({"config":"x"})", ""},
        {R"({"addinservice":"http://a/"})", ""},
        {R"([])", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(AddInServiceAddress(ordered_json::parse(row.settings)), QString(row.address))
            << "row " << row.settings;
}
