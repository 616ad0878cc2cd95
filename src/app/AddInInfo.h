#pragma once
// The add-in information exchange: at start the application asks the maker's service for fresh tips,
// title suggestions and the newest version number, and keeps them in the settings. The call is
// asynchronous; its answer is handled on the user-interface thread. A failed call or an answer we
// cannot use leaves the settings exactly as they were.
#include <QObject>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

namespace tarn {

class TPhpRpcClient;
struct TPhpRpcReply;

// A version number as the settings keep it: a JSON string such as "2.1" (or a JSON number). Returns
// false when there is no such number: absent, empty, not a plain decimal, not finite.
bool VersionNumber(const nlohmann::ordered_json& value, double& number);
// True when the number in `remoteversion` exceeds the number in `version`, either counting as 0
// when absent or not a number (the rule the settings apply at start-up).
bool HasNewerVersion(const nlohmann::ordered_json& settings);

// Checks an answer of the service and, only when it is a JSON object with a version number, an array
// of tip objects and an array of title strings, copies them into `remoteversion`, `tips` and
// `titles`. Returns whether the settings were changed; other keys are never touched.
bool ApplyAddInAnswer(nlohmann::ordered_json& settings, const QString& answer);

// The service's address: the text of `config.addinservice` in the settings, "" when there is none
// (the application then makes no call at all).
QString AddInServiceAddress(const nlohmann::ordered_json& settings);

// What the exchange needs from the main window.
class IAddInInfoHost {
  public:
    virtual ~IAddInInfoHost() = default;
    virtual nlohmann::ordered_json& Settings() = 0;
    virtual void StopTipTimer() = 0;
    virtual void StartTipTimer() = 0;
    // The settings' tips and titles changed: take them over (tip list, title suggestions).
    virtual void ReloadTipsAndTitles() = 0;
    virtual void SaveSettings() = 0;
    virtual void ShowNewVersion() = 0;
};

class TAddInInfoExchange : public QObject {
    Q_OBJECT
  public:
    explicit TAddInInfoExchange(IAddInInfoHost& host, QObject* parent = nullptr);
    ~TAddInInfoExchange() override;

    // Starts the call to the service at `address` and returns at once; an empty address means there is
    // no service and nothing is called. Returns whether a call was started. The client is made on the
    // first call and kept.
    bool Request(const QString& address);

    TPhpRpcClient* Client() const { return FClient.get(); }

  signals:
    // Emitted after each answer was handled; `applied` tells whether the settings took it over.
    void Finished(bool applied);

  private:
    void HandleReply(const TPhpRpcReply& reply);

    IAddInInfoHost& FHost;
    std::unique_ptr<TPhpRpcClient> FClient;
};

} // namespace tarn
