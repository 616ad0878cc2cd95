#pragma once
// A PHPRPC client over HTTP (protocol 3, plain mode: no key exchange, no encryption). A call is one
// form-encoded POST carrying the function name and the PHP-serialised argument list; the answer is a
// set of `name="value";` lines with the serialised result, the server's output text and an error
// number/text. The network work runs inside QNetworkAccessManager; the handler of a call always runs
// on the thread that owns the client, i.e. the user-interface thread for the main window.
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <functional>

class QNetworkAccessManager;

namespace tarn {

struct TPhpRpcReply {
    bool Ok = false;
    int ErrNo = 0;   // the server's phprpc_errno, or -1 for a transport or protocol failure
    QString Error;   // why the call failed; empty when Ok
    QVariant Result; // the unserialised result: null, bool, qlonglong, double, QString, list or map
    QString Output;  // what the remote function printed
};

// PHP serialisation of the values we send: null, bool, integers, doubles, strings and lists.
QByteArray PhpSerialize(const QVariant& value);
// Reads one serialised value that fills `data` completely; false for anything malformed or for
// kinds we do not accept (objects, references). Arrays with keys 0..n-1 in order become lists,
// others maps keyed by the key's text.
bool PhpUnserialize(const QByteArray& data, QVariant& value);
// The result as text: strings as they are, numbers in their shortest form, arrays as JSON.
QString PhpResultText(const QVariant& result);

class TPhpRpcClient : public QObject {
    Q_OBJECT
  public:
    using THandler = std::function<void(const TPhpRpcReply&)>;

    // Answers larger than this are cut off and reported as failures.
    static constexpr qint64 MaxAnswerBytes = 4 * 1024 * 1024;

    explicit TPhpRpcClient(const QUrl& url, QObject* parent = nullptr);
    ~TPhpRpcClient() override;

    QUrl Url() const { return FUrl; }
    void SetTimeout(int milliseconds) { FTimeoutMs = milliseconds; }

    // Starts the call and returns at once. The handler runs exactly once, later, unless the client is
    // destroyed first. Only http and https addresses are called; others fail at once (still
    // asynchronously).
    void Invoke(const QString& function, const QVariantList& arguments, THandler handler);

  private:
    QUrl FUrl;
    int FTimeoutMs = 30000;
    QNetworkAccessManager* FManager;
};

} // namespace tarn
