/*
 * Asks a remote service for tips, titles and a version number, and merges a usable answer into the
 * host's settings JSON. Request makes or reuses the client and starts the call; HandleReply later
 * receives the reply, turns its result into text and hands it to ApplyAddInAnswer. That function
 * validates the whole answer before its first write, so the host reloads, saves and compares
 * versions only after a complete update.
 */
#include "app/AddInInfo.h"

#include "app/HelpCommands.h"
#include "app/PhpRpcClient.h"
#include "app/ProductInfo.h"
#include "base/LoggingService.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tarn {

using nlohmann::ordered_json;

namespace {

// Each of the four keys may be absent, but one that is present must have the right type, so {}
// passes. A fontcolor of 255 passes while 255.0 does not, because the JSON library keeps it as a
// float.
bool IsTipObject(const ordered_json& tip) {
    if (!tip.is_object())
        return false;
    if (tip.contains("title") && !tip["title"].is_string())
        return false;
    if (tip.contains("title_en") && !tip["title_en"].is_string())
        return false;
    if (tip.contains("link") && !tip["link"].is_string())
        return false;
    if (tip.contains("fontcolor") && !tip["fontcolor"].is_number_integer())
        return false;
    return true;
}

} // namespace

bool VersionNumber(const ordered_json& value, double& number) {
    if (value.is_number()) {
        number = value.get<double>();
        return std::isfinite(number);
    }
    if (!value.is_string())
        return false;
    // Read as the settings read their own version texts: blanks around and a leading + allowed.
    const std::string& text = value.get_ref<const std::string&>();
    const std::size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
    if (b == std::string::npos)
        return false;
    // std::from_chars accepts no leading +, so it is stepped over. For " +2.1 " b is 1 and e is 4,
    // and the range left to parse is "2.1".
    const char* first = text.data() + b + (text[b] == '+' ? 1 : 0);
    const char* last = text.data() + e + 1;
    double v = 0;
    const auto r = std::from_chars(first, last, v);
    // The parse must use up the whole range, so "2.1b" fails; a lone + leaves an empty range; and
    // the finite check is needed because from_chars also reads "inf" and "nan".
    if (first == last || r.ec != std::errc() || r.ptr != last || !std::isfinite(v))
        return false;
    number = v;
    return true;
}

bool HasNewerVersion(const ordered_json& settings) {
    // The same rule as at start-up: a number that is absent or unreadable counts as 0.
    auto number = [&settings](const char* key) {
        double v = 0;
        if (settings.is_object() && settings.contains(key) && !VersionNumber(settings[key], v))
            v = 0;
        return v;
    };
    // Both sides are compared as decimals, not part by part: "2.10" reads as 2.1 and is lower than
    // "2.9".
    return number("remoteversion") > number("version");
}

QString AddInServiceAddress(const ordered_json& settings) {
    if (!settings.is_object() || !settings.contains("config"))
        return {};
    const ordered_json& config = settings["config"];
    if (!config.is_object() || !config.contains("addinservice") || !config["addinservice"].is_string())
        return {};
    return QString::fromStdString(config["addinservice"].get<std::string>()).trimmed();
}

bool ApplyAddInAnswer(ordered_json& settings, const QString& answer) {
    if (!settings.is_object())
        return false;
    const QByteArray utf8 = answer.toUtf8();
    // With exceptions switched off, malformed JSON comes back as a discarded value instead of
    // throwing.
    const ordered_json reply =
        ordered_json::parse(utf8.constData(), utf8.constData() + utf8.size(), nullptr, false);
    if (reply.is_discarded() || !reply.is_object())
        return false;
    double number = 0;
    if (!reply.contains("version") || !VersionNumber(reply["version"], number))
        return false;
    if (!reply.contains("tips") || !reply["tips"].is_array())
        return false;
    for (const auto& tip : reply["tips"])
        if (!IsTipObject(tip))
            return false;
    if (!reply.contains("titles") || !reply["titles"].is_array())
        return false;
    for (const auto& title : reply["titles"])
        if (!title.is_string())
            return false;

    // The settings keep the version as text, whatever JSON type the service used.
    const ordered_json& version = reply["version"];
    // A number 2.5 becomes the text "2.5"; a string is copied as it is, since dump would add
    // quotes to it.
    settings["remoteversion"] = version.is_string() ? version : ordered_json(version.dump());
    settings["tips"] = reply["tips"];
    settings["titles"] = reply["titles"];
    // English presets belong to the titles they came with: an answer without them must not leave the
    // English window on the presets the new titles replaced.
    const auto english = reply.find("titles_en");
    if (english != reply.end() && english->is_array() &&
        std::all_of(english->begin(), english->end(), [](const ordered_json& t) { return t.is_string(); }))
        settings["titles_en"] = *english;
    else
        settings.erase("titles_en");
    return true;
}

TAddInInfoExchange::TAddInInfoExchange(IAddInInfoHost& host, QObject* parent)
    : QObject(parent), FHost(host) {}

// Defined here, where TPhpRpcClient is a complete type, because the unique_ptr has to delete it.
TAddInInfoExchange::~TAddInInfoExchange() = default;

bool TAddInInfoExchange::Request(const QString& address) {
    QUrl url;
    if (!IsWebLink(address, &url))
        return false;
    // Calls to the same address share one client; a different address replaces it, which destroys
    // the one before.
    if (!FClient || FClient->Url() != url)
        FClient = std::make_unique<TPhpRpcClient>(url);
    FClient->Invoke(ProductInfo::AddInFunction,
                    {ProductInfo::AddInIdentifier, QVariant(ProductInfo::AddInVersion)},
                    [this](const TPhpRpcReply& reply) { HandleReply(reply); });
    return true;
}

void TAddInInfoExchange::HandleReply(const TPhpRpcReply& reply) {
    // The tip timer has not been stopped yet at this point, so a failed call returns without
    // having to start it again.
    if (!reply.Ok) {
        LogDebug(reply.Error.toStdString());
        emit Finished(false);
        return;
    }
    FHost.StopTipTimer();
    const QString answer = PhpResultText(reply.Result);
    LogDebug(answer.toStdString());
    LogDebug(reply.Output.toStdString());
    const bool applied = ApplyAddInAnswer(FHost.Settings(), answer);
    if (applied) {
        FHost.ReloadTipsAndTitles();
        FHost.SaveSettings();
        if (HasNewerVersion(FHost.Settings()))
            FHost.ShowNewVersion();
    }
    // Whatever the answer was, the tips go on rotating.
    FHost.StartTipTimer();
    emit Finished(applied);
}

} // namespace tarn
