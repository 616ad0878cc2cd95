#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the remote-call tests: it records each request and answers
// with a fixed status and body (or never answers, to exercise timeouts).
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <memory>

struct FakeHttpRequest {
    QByteArray Method;
    QByteArray Path;
    QByteArray ContentType;
    QByteArray Body;
    // Form fields of an application/x-www-form-urlencoded body.
    QString Field(const QString& name) const {
        QByteArray b = Body;
        b.replace('+', ' ');
        return QUrlQuery(QString::fromLatin1(b)).queryItemValue(name, QUrl::FullyDecoded);
    }
};

class FakeHttpServer {
  public:
    FakeHttpServer() {
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    Consume(socket, *buffer);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool Listening() const { return FServer.isListening(); }
    QUrl Url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/addin/rpc.php").arg(FServer.serverPort()));
    }

    void Answer(int status, const QByteArray& body) {
        FStatus = status;
        FBody = body;
        FSilent = false;
    }
    void NeverAnswer() { FSilent = true; }

    QList<FakeHttpRequest> Requests;

  private:
    void Consume(QTcpSocket* socket, QByteArray& buffer) {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        FakeHttpRequest request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.Method = first.value(0);
        request.Path = first.value(1);
        int length = 0;
        for (const QByteArray& line : lines) {
            const int colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            if (name == "content-length")
                length = line.mid(colon + 1).trimmed().toInt();
            if (name == "content-type")
                request.ContentType = line.mid(colon + 1).trimmed();
        }
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.Body = buffer.mid(headerEnd + 4, length);
        buffer.clear();
        Requests.append(request);
        if (FSilent)
            return;
        socket->write("HTTP/1.1 " + QByteArray::number(FStatus) +
                      " Status\r\nContent-Type: text/plain; charset=UTF-8\r\n"
                      "Content-Length: " +
                      QByteArray::number(FBody.size()) + "\r\nConnection: close\r\n\r\n" + FBody);
        socket->disconnectFromHost();
    }

    QTcpServer FServer;
    int FStatus = 200;
    QByteArray FBody;
    bool FSilent = false;
};

// The answer lines a PHPRPC server sends, values base64-encoded.
inline QByteArray PhpRpcAnswer(const QByteArray& serializedResult, const QByteArray& output = {},
                               int errNo = 0, const QByteArray& errStr = {}) {
    QByteArray a;
    if (!serializedResult.isNull())
        a += "phprpc_result=\"" + serializedResult.toBase64() + "\";\r\n";
    a += "phprpc_errno=\"" + QByteArray::number(errNo) + "\";\r\n";
    a += "phprpc_errstr=\"" + errStr.toBase64() + "\";\r\n";
    a += "phprpc_output=\"" + output.toBase64() + "\";\r\n";
    return a;
}

// A PHP string value holding `text`.
inline QByteArray PhpString(const QByteArray& text) {
    return "s:" + QByteArray::number(text.size()) + ":\"" + text + "\";";
}
