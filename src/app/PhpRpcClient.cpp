/*
 * Calls a function on a PHPRPC server over HTTP and hands the caller the decoded answer. Invoke
 * writes the arguments in PHP's serialized form, wraps them in base64 and posts them as a form.
 * When the reply finishes, ParseAnswer splits the body into named fields, decodes their base64 and
 * lets TUnserializer rebuild the result as a QVariant. Errors take the same route as results: the
 * handler gets a TPhpRpcReply whose ErrNo and Error tell what went wrong. The client owns the
 * network manager, so calls still running end with it.
 */
#include "app/PhpRpcClient.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <charconv>
#include <cmath>
#include <memory>

namespace tarn {

namespace {

// Nesting depth we accept in an answer; ours is flat, and a deep one must not exhaust the stack.
constexpr int MaxDepth = 32;

// Without a precision, to_chars gives the shortest text that reads back as the same double,
// whatever the locale: 0.1 becomes "0.1". NaN and the infinities are taken out first because
// to_chars would write them in lower case, which PHP's format does not use.
QByteArray ShortestDouble(double v) {
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v > 0 ? "INF" : "-INF";
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QByteArray(buf, int(r.ptr - buf));
}

// A recursive reader with one cursor, `pos`, that each step moves past what it has consumed. It
// keeps only a reference to the bytes, so they must outlive it. After a failure the cursor stays
// where reading stopped, so an instance serves for one read.
class TUnserializer {
  public:
    explicit TUnserializer(const QByteArray& data) : d(data) {}

    // Bytes left over after the outermost value make the whole read fail.
    bool ReadAll(QVariant& out) { return Read(out, 0) && pos == d.size(); }

  private:
    const QByteArray& d;
    qsizetype pos = 0;

    bool Expect(char c) {
        if (pos < d.size() && d[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // Text up to (not including) `stop`, which is consumed.
    bool Until(char stop, QByteArray& text) {
        const qsizetype end = d.indexOf(stop, pos);
        if (end < 0)
            return false;
        text = d.mid(pos, end - pos);
        pos = end + 1;
        return true;
    }
    // from_chars takes no leading plus, so one is skipped here. The whole text must be used up:
    // "12a" fails, and so does a number too large for 64 bits.
    static bool ToInteger(const QByteArray& t, qlonglong& v) {
        if (t.isEmpty())
            return false;
        const auto r = std::from_chars(t.constData() + (t[0] == '+' ? 1 : 0), t.constData() + t.size(), v);
        return r.ec == std::errc() && r.ptr == t.constData() + t.size();
    }
    bool Read(QVariant& out, int depth) {
        // The shortest value, "N;", has two bytes, so fewer than two left cannot be a value. The
        // outermost value has depth 0.
        if (depth > MaxDepth || pos + 1 >= d.size())
            return false;
        const char kind = d[pos++];
        if (kind == 'N') {
            out = QVariant();
            return Expect(';');
        }
        if (!Expect(':'))
            return false;
        QByteArray t;
        switch (kind) {
        case 'b':
            if (!Until(';', t) || (t != "0" && t != "1"))
                return false;
            out = t == "1";
            return true;
        case 'i': {
            qlonglong v;
            if (!Until(';', t) || !ToInteger(t, v))
                return false;
            out = v;
            return true;
        }
        case 'd': {
            if (!Until(';', t))
                return false;
            // The same three spellings that ShortestDouble writes, so such values survive a round
            // trip.
            if (t == "INF") {
                out = HUGE_VAL;
                return true;
            }
            if (t == "-INF") {
                out = -HUGE_VAL;
                return true;
            }
            if (t == "NAN") {
                out = std::nan("");
                return true;
            }
            double v;
            const char* first = t.constData() + (t.startsWith('+') ? 1 : 0);
            const auto r = std::from_chars(first, t.constData() + t.size(), v);
            if (t.isEmpty() || r.ec != std::errc() || r.ptr != t.constData() + t.size())
                return false;
            out = v;
            return true;
        }
        case 's': {
            qlonglong n;
            // The length counts UTF-8 bytes, not characters, and alone decides where the text
            // ends, so quotes inside need no escaping. It is compared with the bytes left after
            // the opening quote, because mid would quietly return a shorter text.
            if (!Until(':', t) || !ToInteger(t, n) || n < 0 || !Expect('"') || n > d.size() - pos)
                return false;
            const QByteArray bytes = d.mid(pos, n);
            pos += n;
            if (!Expect('"') || !Expect(';'))
                return false;
            out = QString::fromUtf8(bytes);
            return true;
        }
        case 'a': {
            qlonglong n;
            if (!Until(':', t) || !ToInteger(t, n) || n < 0 || !Expect('{'))
                return false;
            QVariantList list;
            QVariantMap map;
            bool sequential = true;
            // Nothing is reserved from the stated count, so a huge one costs no memory up front
            // and fails once the data runs out.
            for (qlonglong i = 0; i < n; ++i) {
                QVariant key, value;
                if (!Read(key, depth + 1) || !Read(value, depth + 1))
                    return false;
                const QMetaType::Type kt = QMetaType::Type(key.typeId());
                if (kt != QMetaType::LongLong && kt != QMetaType::QString)
                    return false;
                // Only keys 0, 1, 2 and so on, in that order, make a list; keys 1 and 2 give a map
                // with "1" and "2". An empty array becomes an empty list.
                if (kt != QMetaType::LongLong || key.toLongLong() != i)
                    sequential = false;
                list.append(value);
                // Integer keys turn into text here, and a repeated key keeps its last value.
                map.insert(key.toString(), value);
            }
            if (!Expect('}'))
                return false;
            out = sequential ? QVariant(list) : QVariant(map);
            return true;
        }
        default:
            return false; // objects, references and custom kinds are never part of our answers
        }
    }
};

// Splits `name="value";` pairs of an answer.
QMap<QString, QByteArray> AnswerFields(const QByteArray& body) {
    // A backslash takes the next character with it, so an escaped quote does not end the value.
    // The backslashes stay in the captured text.
    static const QRegularExpression field(QStringLiteral("(phprpc_[a-z]+)=\"((?:[^\"\\\\]|\\\\.)*)\";"));
    QMap<QString, QByteArray> fields;
    // Latin-1 maps each byte to one character and back, so the values come out byte for byte.
    auto it = field.globalMatch(QString::fromLatin1(body));
    while (it.hasNext()) {
        const auto m = it.next();
        fields.insert(m.captured(1), m.captured(2).toLatin1());
    }
    return fields;
}

// Strict decoding: a stray character fails instead of being skipped, and `bytes` is then left as
// it was. Empty text decodes to empty bytes.
bool DecodeBase64(const QByteArray& text, QByteArray& bytes) {
    const auto r = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return false;
    bytes = *r;
    return true;
}

TPhpRpcReply Failure(const QString& why) {
    TPhpRpcReply r;
    r.ErrNo = -1;
    r.Error = why;
    return r;
}

// Output is read first so that it accompanies a remote error as well as a result. An answer
// without an error number counts as number 0, and Ok is set only once the result has been read.
TPhpRpcReply ParseAnswer(const QByteArray& body) {
    const auto fields = AnswerFields(body);
    TPhpRpcReply reply;
    QByteArray bytes;
    if (fields.contains("phprpc_output") && DecodeBase64(fields["phprpc_output"], bytes))
        reply.Output = QString::fromUtf8(bytes);
    bool numberOk = false;
    reply.ErrNo = fields.contains("phprpc_errno") ? fields["phprpc_errno"].toInt(&numberOk) : 0;
    if (fields.contains("phprpc_errno") && !numberOk)
        return Failure(QStringLiteral("PHPRPC: bad error number"));
    if (reply.ErrNo != 0) {
        // A missing error text decodes to nothing, hence the test for empty: number 2 without a
        // text gives "remote error 2".
        if (!DecodeBase64(fields.value("phprpc_errstr"), bytes) || bytes.isEmpty())
            bytes = "remote error " + QByteArray::number(reply.ErrNo);
        reply.Error = QString::fromUtf8(bytes);
        return reply;
    }
    if (!fields.contains("phprpc_result"))
        return Failure(QStringLiteral("PHPRPC: the answer holds no result"));
    if (!DecodeBase64(fields["phprpc_result"], bytes) || !PhpUnserialize(bytes, reply.Result))
        return Failure(QStringLiteral("PHPRPC: the result cannot be read"));
    reply.Ok = true;
    return reply;
}

} // namespace

// Lists get their positions as keys, so a list of 1 and "a" becomes a:2:{i:0;i:1;i:1;s:1:"a";}.
// Map keys are written as strings, and types without a case of their own go as their text.
QByteArray PhpSerialize(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return "N;";
    case QMetaType::Bool:
        return value.toBool() ? "b:1;" : "b:0;";
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return "i:" + QByteArray::number(value.toLongLong()) + ';';
    case QMetaType::Double:
    case QMetaType::Float:
        return "d:" + ShortestDouble(value.toDouble()) + ';';
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        QByteArray out = "a:" + QByteArray::number(list.size()) + ":{";
        for (int i = 0; i < list.size(); ++i)
            out += "i:" + QByteArray::number(i) + ';' + PhpSerialize(list[i]);
        return out + '}';
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QByteArray out = "a:" + QByteArray::number(map.size()) + ":{";
        for (auto it = map.begin(); it != map.end(); ++it)
            out += PhpSerialize(it.key()) + PhpSerialize(it.value());
        return out + '}';
    }
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        return "s:" + QByteArray::number(utf8.size()) + ":\"" + utf8 + "\";";
    }
    }
}

// Reads into a local, so a failed read leaves the caller's value untouched.
bool PhpUnserialize(const QByteArray& data, QVariant& value) {
    QVariant v;
    if (!TUnserializer(data).ReadAll(v))
        return false;
    value = v;
    return true;
}

QString PhpResultText(const QVariant& result) {
    switch (result.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Double:
        return QString::fromLatin1(ShortestDouble(result.toDouble()));
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
        return QString::fromUtf8(QJsonDocument::fromVariant(result).toJson(QJsonDocument::Compact));
    default:
        return result.toString();
    }
}

TPhpRpcClient::TPhpRpcClient(const QUrl& url, QObject* parent)
    : QObject(parent), FUrl(url), FManager(new QNetworkAccessManager(this)) {}

TPhpRpcClient::~TPhpRpcClient() {
    // Calls still running die with the manager; their handlers must not run on a half-destroyed client.
    for (QNetworkReply* reply : FManager->findChildren<QNetworkReply*>()) {
        // abort emits finished at once, so the handlers have to be disconnected before it.
        QObject::disconnect(reply, nullptr, this, nullptr);
        reply->abort();
    }
}

void TPhpRpcClient::Invoke(const QString& function, const QVariantList& arguments, THandler handler) {
    const QString scheme = FUrl.scheme().toLower();
    if (!FUrl.isValid() || FUrl.host().isEmpty() || (scheme != "http" && scheme != "https")) {
        // The zero timer delivers the failure from the event loop, after Invoke has returned, and
        // drops it if the client is destroyed first.
        QTimer::singleShot(0, this,
                           [handler] { handler(Failure(QStringLiteral("PHPRPC: not an http(s) address"))); });
        return;
    }
    const QByteArray args = PhpSerialize(arguments).toBase64();
    // Base64 may hold a plus, which a form would read as a blank, so it is percent-encoded too.
    const QByteArray body = "phprpc_func=" + QUrl::toPercentEncoding(function) +
                            "&phprpc_args=" + QUrl::toPercentEncoding(QString::fromLatin1(args)) +
                            "&phprpc_encode=true&phprpc_ref=false";
    QNetworkRequest request(FUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded; charset=UTF-8"));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tarn PHPRPC client"));
    request.setTransferTimeout(FTimeoutMs);
    QNetworkReply* reply = FManager->post(request, body);

    // Shared by both lambdas, which run after Invoke has returned. The flag must be set before
    // abort, since finished then fires with a plain "cancelled" error that would hide the real
    // reason.
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, this, [reply, tooLarge](qint64 received, qint64) {
        if (received > MaxAnswerBytes && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, tooLarge, handler] {
        // The reply is still emitting its signal, so its deletion waits for the event loop.
        reply->deleteLater();
        if (*tooLarge)
            return handler(Failure(QStringLiteral("PHPRPC: the answer is too large")));
        if (reply->error() != QNetworkReply::NoError)
            return handler(Failure(reply->errorString()));
        handler(ParseAnswer(reply->readAll()));
    });
}

} // namespace tarn
