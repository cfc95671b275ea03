/*
 * Tests the TMail SMTP client against SmtpPeer, a loopback server on 127.0.0.1. Each peer either
 * plays a JSON script of steps or records each message it accepts, so tests can read the message
 * back by number, raw or parsed. The first tests need no server and check address parsing, setters
 * and login guards. Scripted peers check reply parsing, time-outs and refusals. Recording peers
 * check logins, TLS modes and the delivered MIME content. initTestCase registers TError first,
 * because errorTexts reads each errorRaised argument from a QSignalSpy as a TError.
 */
#include "smtppeer.h"
#include "vektestfiles.h"

#include "tmail.h"
#include "tmimeattachment.h"
#include "tmimehtml.h"
#include "tmimeinlinefile.h"
#include "tmimemessage.h"
#include "tmimemultipart.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QtTest>

// Opens the protected dialogue steps to the tests.
class MailClient : public TMail
{
public:
    using TMail::sendMail;
    using TMail::TMail;
};

// Each private slot is one QtTest case, and a slot named X_data supplies the rows for X. QtTest
// runs initTestCase before all the others.
class tst_TMail : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    // Pins how TMail::parseUser splits an "<name>address" entry, including the odd inputs.
    void parseUser_data();
    void parseUser();
    void recipientTexts();
    void enumerationTexts();
    void connectionTypeCreatesSocket();
    void loginWithoutPasswordSendsNothing();
    void ntlmIsRefused();

    // Scripted peers feed greeting and EHLO replies so that connectToHost's reply reader can be
    // checked against its limits.
    void replies_data();
    void replies();
    void silentServer_data();
    void silentServer();
    void refusedConnection();
    void quitAnswerWithoutEnd();
    void startTlsRejectsInjectedReplies();
    void lineBreakInAddressSendsNothing_data();
    void lineBreakInAddressSendsNothing();
    void unreadableAttachment();
    void largeMailToSlowReader();

    // Uses recording peers, so the checks read what the server actually received rather than only
    // what the client reports.
    void connectionsAndLogins_data();
    void connectionsAndLogins();
    void refusedPassword_data();
    void refusedPassword();
    void fullMail();
    void inlineImage();
    void transparencyAndLongLines_data();
    void transparencyAndLongLines();
    void wireBytesAreTheMessageText();
    void secondSendOnSameObject_data();
    void secondSendOnSameObject();
    void untrustedCertificate_data();
    void untrustedCertificate();

private:
    // Returns the text of each errorRaised emission caught by the spy, in emission order.
    static QStringList errorTexts(const QSignalSpy &iSpy);
};

static const char User[] = "alice@example.org";
static const char Password[] = "secret";

QStringList tst_TMail::errorTexts(const QSignalSpy &iSpy)
{
    QStringList texts;
    // Argument 0 of each emission is the TError. Reading it as a QVariant needs the metatype
    // registered in initTestCase.
    for (const QList<QVariant> &args : iSpy)
        texts << args.at(0).value<TError>().text();
    return texts;
}

// Loopback peers answer at once; the generous time-outs only guard a loaded machine.
static void setTimeouts(TMail &ioMail, int iMsec = 10000)
{
    // Both time-outs are set, because connection and handshake waits use the first and reply waits
    // use the second.
    ioMail.setConnectionTimeout(iMsec);
    ioMail.setResponseTimeout(iMsec);
}

void tst_TMail::initTestCase()
{
    // Without this registration, QSignalSpy cannot store the TError argument of errorRaised.
    qRegisterMetaType<TError>();
    // The peer helper runs under this interpreter. Checking for it up front gives one clear
    // failure instead of a start error in every server test.
    QVERIFY2(QFile::exists("/usr/bin/python3"), "the mail tests need /usr/bin/python3 with python3-aiosmtpd");
    // The STARTTLS and SSL rows need a TLS backend in QSslSocket.
    QVERIFY2(QSslSocket::supportsSsl(), "Qt has no TLS backend");
}

void tst_TMail::parseUser_data()
{
    // A row gives an entry and the address and name that parseUser must write out for it.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain address") << "a@example.org"
                                   << "a@example.org"
                                   << "";
    QTest::newRow("name then address") << "<Anna Weber>a@example.org"
                                       << "a@example.org"
                                       << "Anna Weber";
    QTest::newRow("common form reads the other way") << "Anna <a@example.org>"
                                                     << ""
                                                     << "a@example.org";
    QTest::newRow("address kept untrimmed") << "<N> a@x "
                                            << " a@x "
                                            << "N";
    // Only the first bracket pair is taken as the name. For "x<A>b<C>d" the name is "A", and
    // everything after the first '>' is the address, "b<C>d". The leading "x" is dropped.
    QTest::newRow("first match counts") << "x<A>b<C>d"
                                        << "b<C>d"
                                        << "A";
    // parseUser keeps the CR/LF, so a later step must refuse such an address (see
    // lineBreakInAddressSendsNothing).
    QTest::newRow("line break stays in address") << "<N>a@x\r\nRCPT TO:<b@x>"
                                                 << "a@x\r\nRCPT TO:<b@x>"
                                                 << "N";
}

void tst_TMail::parseUser()
{
    QFETCH(QString, entry);
    QFETCH(QString, address);
    QFETCH(QString, name);
    // Starting from "old" proves that parseUser overwrites both outputs, even when it writes an
    // empty name.
    QString a = "old";
    QString n = "old";
    QVERIFY(TMail::parseUser(entry, &a, &n));
    QCOMPARE(a, address);
    QCOMPARE(n, name);
    // Null output pointers are allowed, and the result is still true.
    QVERIFY(TMail::parseUser(entry, nullptr, nullptr));
}

void tst_TMail::recipientTexts()
{
    TMail mail;
    // The string setter splits on ';' and drops empty pieces, so "a@x;;b@x;" gives two entries.
    mail.setToUsers(QString("a@x;;b@x;"));
    QCOMPARE(mail.toUsers(), QStringList({"a@x", "b@x"}));
    // It does not trim, so the spaces around each address stay.
    mail.setCcUsers(QString(" c@x ; d@x"));
    QCOMPARE(mail.ccUsers(), QStringList({" c@x ", " d@x"}));
    // The list setter takes the list as given, and the empty first entry stays.
    mail.setBccUsers(QStringList({"", "e@x"}));
    QCOMPARE(mail.bccUsers(), QStringList({"", "e@x"}));
}

void tst_TMail::enumerationTexts()
{
    TMail mail;
    // These are the defaults of a bare TMail: localhost, port 25 and one minute for each time-out.
    QCOMPARE(mail.host(), QString("localhost"));
    QCOMPARE(mail.port(), 25);
    QCOMPARE(mail.connectionTimeout(), 60000);
    QCOMPARE(mail.responseTimeout(), 60000);
    // Method names are matched regardless of case. An unknown name such as "xoauth2" maps to
    // AuthNone, shown as "None".
    const QList<QPair<QString, QString>> methods {
            {"plain", "PLAIN"}, {"Login", "LOGIN"}, {"ntlm", "NTLM"}, {"cram-md5", "CRAM-MD5"}, {"xoauth2", "None"}};
    for (const auto &m : methods) {
        mail.setAuthMethod(m.first);
        QCOMPARE(mail.authMethodString(), m.second);
    }
    // Out-of-range enum values fall back to "None" for the method and "Tcp" for the connection
    // type.
    mail.setAuthMethod(TMail::AuthMethod(9));
    QCOMPARE(mail.authMethodString(), QString("None"));
    mail.setConnectionType(TMail::ConnectionType(7));
    QCOMPARE(mail.connectionTypeString(), QString("Tcp"));
    mail.setConnectionType(QString("tls"));
    QCOMPARE(mail.connectionTypeString(), QString("Tls"));
    // An unknown type name gives Tcp, not the previous value Tls.
    mail.setConnectionType(QString("anything"));
    QCOMPARE(mail.connectionType(), int(TMail::Tcp));
}

void tst_TMail::connectionTypeCreatesSocket()
{
    TMail mail;
    // No socket exists until a connection type is set or passed to the constructor.
    QVERIFY(mail.socket() == nullptr);
    mail.setConnectionType(QString("ssl"));
    // Ssl creates a QSslSocket owned by the TMail, so it is deleted with it.
    QVERIFY(qobject_cast<QSslSocket *>(mail.socket()));
    QCOMPARE(mail.socket()->parent(), &mail);
    mail.setConnectionType(TMail::Tcp);
    // Switching to Tcp replaces the socket with one that is not a QSslSocket.
    QVERIFY(!qobject_cast<QSslSocket *>(mail.socket()));

    // The three-argument constructor creates a socket right away, here a QSslSocket for Tls.
    TMail withSocket("127.0.0.1", 2525, TMail::Tls);
    QVERIFY(qobject_cast<QSslSocket *>(withSocket.socket()));
    QCOMPARE(withSocket.port(), 2525);
}

void tst_TMail::loginWithoutPasswordSendsNothing()
{
    TMail mail;
    // With an empty password, login returns true for every method listed, NTLM included. No server
    // is contacted and no error is recorded.
    for (TMail::AuthMethod m :
         {TMail::AuthNone, TMail::AuthPlain, TMail::AuthLogin, TMail::AuthNtlm, TMail::AuthCramMd5})
        QVERIFY(mail.login("user", QString(), m));
    QVERIFY(!mail.lastError().isValid());
}

void tst_TMail::ntlmIsRefused()
{
    TMail mail;
    QSignalSpy spy(&mail, &TMail::errorRaised);
    // With a password, NTLM fails before any network step, sets the code UnsupportedAuthMethod and
    // emits errorRaised exactly once.
    QVERIFY(!mail.login("user", "pw", TMail::AuthNtlm));
    QCOMPARE(mail.lastError().code(), QString("UnsupportedAuthMethod"));
    QCOMPARE(spy.count(), 1);
}

void tst_TMail::replies_data()
{
    // Columns: the peer's script, the expected connectToHost result, the final responseCode and
    // responseText, and the error texts emitted in order.
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("errors");

    // A reply ends at the first line whose code is followed by a space, so responseText holds only
    // that last line, "250 HELP\r\n".
    QTest::newRow("multi-line reply") << QByteArray(
            R"([["send","220 hi\r\n"],["expect"],["send","250-vek\r\n250-SIZE 1\r\n250 HELP\r\n"],["silent"]])")
                                      << true << 250 << "250 HELP\r\n"
                                      << QStringList();
    QTest::newRow("continuation in another packet")
            << QByteArray(R"([["send","220-a\r\n"],["send","220 b\r\n"],["expect"],["send","250 ok\r\n"],["silent"]])")
            << true << 250 << "250 ok\r\n"
            << QStringList();
    // A line holding only the three digits also counts as the last line.
    QTest::newRow("bare code is final") << QByteArray(
            R"([["send","220\r\n"],["expect"],["send","250\r\n"],["silent"]])")
                                        << true << 250 << "250\r\n"
                                        << QStringList();
    // A 421 greeting fails the connect and emits two errors, "Server Error!" then "Server Error".
    QTest::newRow("greeting 421") << QByteArray(R"([["send","421 busy\r\n"],["silent"]])") << false << 421
                                  << "421 busy\r\n"
                                  << QStringList({"Server Error!", "Server Error"});
    // A 5xx reply to EHLO emits "Client Error!" before the generic "Server Error".
    QTest::newRow("EHLO refused") << QByteArray(
            R"([["send","220 hi\r\n"],["expect"],["send","550 go away\r\n"],["silent"]])")
                                  << false << 550 << "550 go away\r\n"
                                  << QStringList({"Client Error!", "Server Error"});
    // A code that is not a number is stored as 0, while the raw line is kept as the text.
    QTest::newRow("code that is no number")
            << QByteArray(R"([["send","2x0 odd\r\n"],["silent"]])") << false << 0 << "2x0 odd\r\n"
            << QStringList({"Server Error"});
    const QStringList tooLong {"Server reply line is longer than 4096 bytes!"};
    // About 20 MB with no line end must be cut off at 4096 bytes rather than buffered. Code and
    // text stay empty because no line ever finished.
    QTest::newRow("greeting line without end")
            << QByteArray(R"([["send","220 "],["flood",20000000],["silent"]])") << false << 0 << "" << tooLong;
    // When a later line runs over, the last complete reply stays visible: code 220 and the
    // greeting text.
    QTest::newRow("overlong line after a good one")
            << QByteArray(R"([["send","220 hi\r\n"],["expect"],["send","250-"],["flood",5000],["send","\r\n"],)"
                          R"(["silent"]])")
            << false << 220 << "220 hi\r\n" << tooLong;
    QTest::newRow("slow lines, whole reply in time")
            << QByteArray(R"([["drip","220-a\r\n",3,150],["send","220 b\r\n"],["expect"],["send","250 ok\r\n"],)"
                          R"(["silent"]])")
            << true << 250 << "250 ok\r\n"
            << QStringList();
    // 999 continuation lines plus the final line make 1000 lines, which is still accepted.
    QTest::newRow("a thousand lines") << QByteArray(R"([["send","220-x\r\n",999],["send","220 end\r\n"],["expect"],)"
                                                    R"(["send","250 ok\r\n"],["silent"]])")
                                      << true << 250 << "250 ok\r\n"
                                      << QStringList();
    // 1000 continuation lines plus a final line would be 1001. The client stops at the limit, and
    // the last line it kept, "220-x", stays as the text.
    QTest::newRow("more than a thousand lines")
            << QByteArray(R"([["send","220-x\r\n",1000],["send","220 end\r\n"],["silent"]])") << false << 220
            << "220-x\r\n"
            << QStringList {"Server reply has more than 1000 lines!"};
    // Non-ASCII bytes in a greeting do not break the reply.
    QTest::newRow("UTF-8 reply text") << QByteArray(
            R"([["send","220 Grüße\r\n"],["expect"],["send","250 ok\r\n"],["silent"]])")
                                      << true << 250 << "250 ok\r\n"
                                      << QStringList();
}

void tst_TMail::replies()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, result);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QStringList, errors);

    SmtpPeer peer;
    QString error;
    QVERIFY2(peer.startScripted(script, &error), qPrintable(error));
    // A fresh peer per row means the port comes from peer.port() and is not fixed.
    TMail mail("127.0.0.1", peer.port(), TMail::Tcp);
    setTimeouts(mail, 5000);
    QSignalSpy spy(&mail, &TMail::errorRaised);
    QCOMPARE(mail.connectToHost(), result);
    QCOMPARE(mail.responseCode(), code);
    QCOMPARE(mail.responseText(), text);
    QCOMPARE(errorTexts(spy), errors);
    // The peer logs client lines with a "C: " prefix. After a good connect it must have seen EHLO
    // with the client's address. Failed rows skip this check.
    QVERIFY(peer.output().contains("C: EHLO 127.0.0.1") || !result);
}

void tst_TMail::silentServer_data()
{
    QTest::addColumn<QByteArray>("script");
    // type holds the ConnectionType to use, so the TLS rows can check the handshake waits.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("error");
    QTest::newRow("no greeting") << QByteArray(R"([["silent"]])") << int(TMail::Tcp) << "Response Timeout!";
    QTest::newRow("reply never ends") << QByteArray(
            R"([["send","220 hi\r\n"],["expect"],["send","250-more to come\r\n"],["silent"]])")
                                      << int(TMail::Tcp) << "Response Timeout!";
    // One line at a time, each well within the time-out, for half a minute.
    QTest::newRow("continuation lines without end")
            << QByteArray(R"([["drip","220-still here\r\n",100,300]])") << int(TMail::Tcp) << "Response Timeout!";
    QTest::newRow("no handshake after STARTTLS")
            << QByteArray(R"([["send","220 hi\r\n"],["expect"],["send","250 STARTTLS\r\n"],["expect"],)"
                          R"(["send","220 go ahead\r\n"],["silent"]])")
            << int(TMail::Tls) << "Connection Timeout";
    QTest::newRow("no handshake on SSL connect")
            << QByteArray(R"([["silent"]])") << int(TMail::Ssl) << "Connection Timeout";
}

void tst_TMail::silentServer()
{
    QFETCH(QByteArray, script);
    QFETCH(int, type);
    QFETCH(QString, error);

    SmtpPeer peer;
    QString startError;
    QVERIFY2(peer.startScripted(script, &startError), qPrintable(startError));
    // With a short limit, the bounds below tell a 1.2 s wait apart from the one-minute default.
    const int timeout = 1200;
    TMail mail("127.0.0.1", peer.port(), TMail::ConnectionType(type));
    setTimeouts(mail, timeout);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!mail.connectToHost());
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(mail.lastError().text(), error);
    // The error type string checked for these failures is "ERROR".
    QCOMPARE(mail.lastError().type(), QString("ERROR"));
    // It waited for the set time, and not for the default minute.
    QVERIFY2(elapsed >= timeout - 100 && elapsed < timeout + 20000, qPrintable(QString::number(elapsed)));
}

void tst_TMail::refusedConnection()
{
    // Listening and closing again yields a local port where nothing listens, so the connect is
    // refused.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();

    TMail mail("127.0.0.1", port, TMail::Tcp);
    mail.setConnectionTimeout(3000);
    QSignalSpy spy(&mail, &TMail::errorRaised);
    QVERIFY(!mail.connectToHost());
    // A refused connection is reported with the same code and text as a time-out, through a single
    // errorRaised.
    QCOMPARE(mail.lastError().code(), QString("ConnectionTimeout"));
    QCOMPARE(errorTexts(spy), QStringList({"Connection Timeout"}));
}

void tst_TMail::quitAnswerWithoutEnd()
{
    SmtpPeer peer;
    QString error;
    // After EHLO the peer answers QUIT with 100 continuation lines at 200 ms each, about 20 s in
    // all.
    QVERIFY2(peer.startScripted(R"([["send","220 hi\r\n"],["expect"],["send","250 ok\r\n"],["expect"],)"
                                R"(["drip","221-bye\r\n",100,200]])",
                                &error),
             qPrintable(error));
    TMail mail("127.0.0.1", peer.port(), TMail::Tcp);
    setTimeouts(mail);
    QVERIFY(mail.connectToHost());
    QElapsedTimer timer;
    timer.start();
    // quit still returns true even though the 221 reply never ends.
    QVERIFY(mail.quit());
    // A last word gets two seconds, however the server spins it out (twenty here).
    QVERIFY2(timer.elapsed() < 12000, qPrintable(QString::number(timer.elapsed())));
}

void tst_TMail::startTlsRejectsInjectedReplies()
{
    SmtpPeer peer;
    QString error;
    // The "250 forged" line arrives in the same packet as the 220 before any TLS starts.
    QVERIFY2(peer.startScripted(R"([["send","220 hi\r\n"],["expect"],["send","250 STARTTLS\r\n"],["expect"],)"
                                R"(["send","220 go ahead\r\n250 forged\r\n"],["silent"]])",
                                &error),
             qPrintable(error));
    TMail mail("127.0.0.1", peer.port(), TMail::Tls);
    setTimeouts(mail, 3000);
    QVERIFY(!mail.connectToHost());
    // Unencrypted bytes left over after the STARTTLS reply make the connect fail with "Server
    // Error" instead of being read as a TLS-era reply.
    QCOMPARE(mail.lastError().text(), QString("Server Error"));
}

void tst_TMail::lineBreakInAddressSendsNothing_data()
{
    // Each row puts a CR and/or LF into exactly one of the sender, To, Cc or Bcc fields, and
    // leaves the others valid.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("to");
    QTest::addColumn<QStringList>("cc");
    QTest::addColumn<QStringList>("bcc");
    const QStringList ok {"<Ok>ok@example.org"};
    QTest::newRow("sender") << "<Me>me@example.org\r\nRSET" << ok << QStringList() << QStringList();
    QTest::newRow("to") << "me@example.org" << QStringList({"a@x", "b@x\nDATA"}) << QStringList() << QStringList();
    QTest::newRow("cc") << "me@example.org" << ok << QStringList({"<C>c@x\r"}) << QStringList();
    // A leading line break is caught too, not only one after the address.
    QTest::newRow("bcc") << "me@example.org" << ok << QStringList() << QStringList({"\nb@x"});
}

void tst_TMail::lineBreakInAddressSendsNothing()
{
    QFETCH(QString, user);
    QFETCH(QStringList, to);
    QFETCH(QStringList, cc);
    QFETCH(QStringList, bcc);

    SmtpPeer peer;
    QString error;
    QVERIFY2(peer.startScripted(R"([["auto"]])", &error), qPrintable(error));
    TMail mail("127.0.0.1", peer.port(), TMail::Tcp);
    mail.setResponseTimeout(3000);
    // The public overload must fail with InvalidAddress before it connects. The peer logs no
    // "CONNECTED".
    QVERIFY(!mail.sendMail(user, QString(), to, "s", "b", QStringList(), cc, bcc));
    QCOMPARE(mail.lastError().code(), QString("InvalidAddress"));
    // The error text must not carry the line break from the address.
    QVERIFY(!mail.lastError().text().contains('\n'));
    QVERIFY(!peer.output().contains("CONNECTED"));

    // The same refusal holds for a message handed over on an open connection.
    MailClient client("127.0.0.1", peer.port(), TMail::Tcp);
    client.setResponseTimeout(3000);
    QVERIFY(client.connectToHost());
    TMimeMessage message;
    QString address, name;
    // parseUser's result is ignored here. It keeps line breaks, so the bad sender reaches the
    // message unchanged.
    TMail::parseUser(user, &address, &name);
    message.setSender(address, name);
    for (const QString &t : to) {
        TMail::parseUser(t, &address, &name);
        message.addTo(address, name);
    }
    // Cc and Bcc entries are added whole, without parseUser, so "<C>c@x\r" reaches the message as
    // written.
    for (const QString &c : cc)
        message.addCc(c);
    for (const QString &b : bcc)
        message.addBcc(b);
    QVERIFY(!client.sendMail(message));
    QCOMPARE(client.lastError().code(), QString("InvalidAddress"));
    // The refusal comes before MAIL FROM, so no envelope command is sent on the open connection.
    QVERIFY(!peer.output().contains("C: MAIL"));
}

void tst_TMail::unreadableAttachment()
{
    SmtpPeer peer;
    QString error;
    QVERIFY2(peer.startScripted(R"([["auto"]])", &error), qPrintable(error));
    // A folder exists but cannot be read as a file, even by root.
    const QString folder = peer.tempPath("folder.pdf");
    QVERIFY(QDir().mkpath(folder));
    TMail mail("127.0.0.1", peer.port(), TMail::Tcp);
    QSignalSpy spy(&mail, &TMail::errorRaised);
    // The folder is passed as an attachment path. Opening it fails before any connection is made.
    QVERIFY(!mail.sendMail("me@x", QString(), {"a@x"}, "s", "b", {folder}));
    QVERIFY2(mail.lastError().text().startsWith(QString("open file %1 failed, error : ").arg(folder)),
             qPrintable(mail.lastError().text()));
    // After the fixed prefix there must be a non-empty reason from the failed open.
    QVERIFY(mail.lastError().text().size() > QString("open file %1 failed, error : ").arg(folder).size());
    // Exactly one errorRaised is emitted for the failure.
    QCOMPARE(spy.count(), 1);
    QVERIFY(!peer.output().contains("CONNECTED"));
}

void tst_TMail::largeMailToSlowReader()
{
    SmtpPeer peer;
    QString error;
    // About 40 MB of mail text read at about 12 MB/s: the upload as a whole
    // takes several times the response time-out.
    QVERIFY2(peer.startScripted(R"([["auto",{"rate":12000000}]])", &error), qPrintable(error));
    // This is 30 MiB of zeros with a counter byte every 4096 bytes. In base64 with line breaks it
    // comes to about 43 million bytes, which matches the 4xxxxxxx DATA size expected below.
    QByteArray bytes(30 * 1024 * 1024, '\0');
    for (int i = 0; i < bytes.size(); i += 4096)
        bytes[i] = char(i / 4096);
    const QString path = peer.tempPath("big.bin");
    QVERIFY(VekTest::writeFile(path, bytes));

    const int timeout = 1500;
    TMail mail("127.0.0.1", peer.port(), TMail::Tcp);
    // At about 12 MB/s the upload takes more than 3 s, more than twice the 1.5 s response limit.
    // The send can only succeed if that limit does not cover the upload as a whole.
    setTimeouts(mail, timeout);
    QElapsedTimer timer;
    timer.start();
    const bool sent = mail.sendMail("me@x", QString(), {"a@x"}, "big", "see attachment", {path});
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(sent, qPrintable(mail.lastError().text()));
    QVERIFY2(elapsed > timeout, "the peer read too fast to show anything");
    const QString out = peer.output();
    // The regex expects the peer's DATA line to give an eight-digit size starting with 4.
    QVERIFY2(out.contains(QRegularExpression("DATA 4\\d{7}\\n")), qPrintable(out.right(300)));
    QVERIFY(out.contains("C: QUIT"));
}

void tst_TMail::connectionsAndLogins_data()
{
    // Columns: mode is the peer's setup (plain, starttls or ssl), then the client's
    // ConnectionType, the auth method and the mechanism the peer should record (empty for no
    // login).
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("mechanism");

    QTest::newRow("plain, no login") << "plain" << int(TMail::Tcp) << int(TMail::AuthNone) << QString();
    QTest::newRow("plain, PLAIN") << "plain" << int(TMail::Tcp) << int(TMail::AuthPlain) << QString("PLAIN");
    QTest::newRow("plain, LOGIN") << "plain" << int(TMail::Tcp) << int(TMail::AuthLogin) << QString("LOGIN");
    QTest::newRow("plain, CRAM-MD5") << "plain" << int(TMail::Tcp) << int(TMail::AuthCramMd5) << QString("CRAM-MD5");
    QTest::newRow("STARTTLS, PLAIN") << "starttls" << int(TMail::Tls) << int(TMail::AuthPlain) << QString("PLAIN");
    QTest::newRow("STARTTLS, CRAM-MD5") << "starttls" << int(TMail::Tls) << int(TMail::AuthCramMd5)
                                        << QString("CRAM-MD5");
    QTest::newRow("SSL, LOGIN") << "ssl" << int(TMail::Ssl) << int(TMail::AuthLogin) << QString("LOGIN");
    QTest::newRow("SSL, no login") << "ssl" << int(TMail::Ssl) << int(TMail::AuthNone) << QString();
}

void tst_TMail::connectionsAndLogins()
{
    QFETCH(QString, mode);
    QFETCH(int, type);
    QFETCH(int, method);
    QFETCH(QString, mechanism);

    SmtpPeer peer;
    QString error;
    QVERIFY2(peer.startRecording(mode, &error), qPrintable(error));
    TMail mail("127.0.0.1", peer.port(), TMail::ConnectionType(type));
    setTimeouts(mail);
    mail.setAuthMethod(TMail::AuthMethod(method));
    QSignalSpy spy(&mail, &TMail::errorRaised);
    // The all-in-one sendMail connects, logs in if a method is set, sends and quits. The sender is
    // given in "<name>address" form.
    const bool sent = mail.sendMail(QString("<Plant>%1").arg(User), Password, {"to@example.org"}, "hello", "<p>hi</p>");
    QVERIFY2(sent, qPrintable(mail.lastError().text() + " / " + mail.responseText()));
    QCOMPARE(spy.count(), 0);
    // user() holds the parsed address without the display name.
    QCOMPARE(mail.user(), QString(User));

    const QJsonObject rec = peer.record(1);
    // Both the STARTTLS and the SSL rows must end up encrypted.
    QCOMPARE(rec.value("tls").toBool(), mode != QLatin1String("plain"));
    QCOMPARE(rec.value("auth_mechanism").toString(), mechanism);
    QCOMPARE(rec.value("login").toString(), mechanism.isEmpty() ? QString() : QString(User));
    QCOMPARE(rec.value("mail_from").toString(), QString("alice@example.org"));
    QCOMPARE(rec.value("rcpt_tos").toArray().toVariantList(), QVariantList({"to@example.org"}));
    // The connection was closed after QUIT.
    QCOMPARE(mail.socket()->state(), QAbstractSocket::UnconnectedState);
    QVERIFY2(mail.responseText().startsWith("221"), qPrintable(mail.responseText()));
}

void tst_TMail::refusedPassword_data()
{
    QTest::addColumn<int>("method");
    QTest::newRow("PLAIN") << int(TMail::AuthPlain);
    QTest::newRow("LOGIN") << int(TMail::AuthLogin);
    QTest::newRow("CRAM-MD5") << int(TMail::AuthCramMd5);
}

void tst_TMail::refusedPassword()
{
    QFETCH(int, method);
    SmtpPeer peer;
    QString error;
    QVERIFY2(peer.startRecording("plain", &error), qPrintable(error));
    TMail mail("127.0.0.1", peer.port(), TMail::Tcp);
    mail.setResponseTimeout(10000);
    // The connect is done first, so that the failure comes from login alone.
    QVERIFY(mail.connectToHost());
    QSignalSpy spy(&mail, &TMail::errorRaised);
    QVERIFY(!mail.login(QString(User), "wrong", TMail::AuthMethod(method)));
    // These are exactly the text and code the client sets for a refused password.
    QCOMPARE(mail.lastError().text(), QString("Authentcation Failed!"));
    QCOMPARE(mail.lastError().code(), QString("AuthenticationFailed"));
    QCOMPARE(errorTexts(spy).last(), QString("Authentcation Failed!"));
    // No message reached the peer after the refused login.
    QCOMPARE(peer.recordCount(), 0);
}

void tst_TMail::fullMail()
{
    SmtpPeer peer;
    QString error;
    QVERIFY2(peer.startRecording("plain", &error), qPrintable(error));
    QByteArray binary;
    // These are 70000 bytes of a repeating pattern, compared later by MD5 after the attachment is
    // decoded.
    for (int i = 0; i < 70000; ++i)
        binary += char((i * 7) & 0xff);
    const QString report = peer.tempPath(QString::fromUtf8("Prüfbericht Größe.pdf"));
    QVERIFY(VekTest::writeFile(report, binary));
    const QString notes = peer.tempPath(QString::fromUtf8("说明.txt"));
    QVERIFY(VekTest::writeFile(notes, "notes\n"));
    // This path is never created. It sits in the attachment list between two real files.
    const QString missing = peer.tempPath("not-there.csv");

    TMail mail("127.0.0.1", peer.port(), TMail::Tcp);
    mail.setResponseTimeout(10000);
    mail.setAuthMethod("PLAIN");
    mail.setToUsers(QString::fromUtf8("<Jürgen Maß>j@example.org;k@example.org"));
    mail.setCcUsers(QString::fromUtf8("<Cé>c@example.org"));
    // The Bcc recipient must get a RCPT TO but must not appear anywhere in the transmitted text.
    mail.setBccUsers(QString("<Hidden>h@example.org"));
    mail.setSubject(QString::fromUtf8("Schichtbericht – Linie 3"));
    const QString body = QString::fromUtf8("<html><body><p>Übersicht</p>\n<p>2 Anhänge</p></body></html>");
    mail.setContent(body);
    mail.setAttachments({report, missing, notes});
    mail.setUser(QString("<Plant>%1").arg(User));
    mail.setPassword(Password);
    // send uses the values from the setters, so user and password are set beforehand.
    QVERIFY2(mail.send(), qPrintable(mail.lastError().text()));
    QCOMPARE(peer.record(1).value("auth_mechanism").toString(), QString("PLAIN"));
    // The parts built for the mail went with it; only the socket is left.
    const QObjectList children = mail.children();
    // MIME parts created during send were children of the TMail and are deleted afterwards. Only
    // the socket stays.
    QCOMPARE(children.size(), 1);
    QCOMPARE(children.first(), mail.socket());

    const QJsonObject rec = peer.record(1);
    // Envelope recipients come in the order To, Cc, then Bcc.
    QCOMPARE(rec.value("rcpt_tos").toArray().toVariantList(),
             QVariantList({"j@example.org", "k@example.org", "c@example.org", "h@example.org"}));
    const QJsonObject msg = rec.value("message").toObject();
    QCOMPARE(msg.value("content_type").toString(), QString("multipart/related"));
    QCOMPARE(msg.value("defects").toArray().size(), 0);
    const QJsonObject headers = msg.value("headers").toObject();
    QVERIFY(!headers.contains("Bcc"));
    QVERIFY(!peer.raw(1).contains("h@example.org"));
    QCOMPARE(headers.value("Subject").toString(), QString::fromUtf8("Schichtbericht – Linie 3"));
    // An entry without "<name>" gives an empty display name.
    QCOMPARE(msg.value("to_names").toArray().toVariantList(), QVariantList({QString::fromUtf8("Jürgen Maß"), ""}));
    QCOMPARE(msg.value("to_addresses").toArray().toVariantList(), QVariantList({"j@example.org", "k@example.org"}));
    QVERIFY(headers.value("Cc").toString().contains("c@example.org"));

    const QJsonArray parts = msg.value("parts").toArray();
    // The missing file is skipped, leaving the HTML body and the two existing files. A path that
    // exists but cannot be read fails instead (see unreadableAttachment).
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts.at(0).toObject().value("content_type").toString(), QString("text/html"));
    // The peer returns CRLF line ends, and they are turned back into "\n" to match the body.
    QCOMPARE(parts.at(0).toObject().value("text").toString().replace("\r\n", "\n"), body);
    const QJsonObject pdf = parts.at(1).toObject();
    QCOMPARE(pdf.value("filename").toString(), QString::fromUtf8("Prüfbericht Größe.pdf"));
    QCOMPARE(pdf.value("disposition").toString(), QString("attachment"));
    QCOMPARE(pdf.value("md5").toString(), VekTest::md5Of(binary));
    const QJsonObject txt = parts.at(2).toObject();
    QCOMPARE(txt.value("filename").toString(), QString::fromUtf8("说明.txt"));
    QCOMPARE(txt.value("md5").toString(), VekTest::md5Of("notes\n"));
}

void tst_TMail::inlineImage()
{
    SmtpPeer peer;
    QString error;
    QVERIFY2(peer.startRecording("starttls", &error), qPrintable(error));
    const QByteArray png = QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    const QString imagePath = peer.tempPath("pixel.png");
    QVERIFY(VekTest::writeFile(imagePath, png));

    // The protected steps run in order: connect with STARTTLS, log in with LOGIN, send the
    // prepared message, then quit.
    MailClient mail("127.0.0.1", peer.port(), TMail::Tls);
    setTimeouts(mail);
    QVERIFY2(mail.connectToHost(), qPrintable(mail.lastError().text()));
    QVERIFY(mail.login(QString(User), Password, TMail::AuthLogin));

    TMimeMessage message;
    message.setSender("me@example.org", "Me");
    message.addTo("you@example.org");
    message.setSubject("capture");
    message.addPart(new TMimeHtml("<p><img src=\"cid:pixel\"></p>"));
    auto *image = new TMimeInlineFile(imagePath);
    image->setContentType("image/png");
    // The id is set as "pixel", and the received part shows it wrapped as "<pixel>".
    image->setContentId("pixel");
    message.addPart(image);
    QVERIFY2(mail.sendMail(message), qPrintable(mail.lastError().text()));
    QVERIFY(mail.quit());

    const QJsonObject rec = peer.record(1);
    QVERIFY(rec.value("tls").toBool());
    const QJsonArray parts = rec.value("message").toObject().value("parts").toArray();
    QCOMPARE(parts.size(), 2);
    const QJsonObject img = parts.at(1).toObject();
    QCOMPARE(img.value("content_type").toString(), QString("image/png"));
    QCOMPARE(img.value("content_id").toString(), QString("<pixel>"));
    QCOMPARE(img.value("disposition").toString(), QString("inline"));
    // The image bytes must arrive unchanged after transfer decoding.
    QCOMPARE(img.value("md5").toString(), VekTest::md5Of(png));
}

void tst_TMail::transparencyAndLongLines_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("encoding");
    // These lines start with dots. One line is a single ".", and the body ends on "." with no
    // newline, which tests dot handling at the end of the message.
    const QString dots = ".\n.x\n..y\nend\n.";
    QTest::newRow("lines of dots") << dots << "8bit";
    // A 2 MiB line with a dot every 1000 characters. The test expects base64 for this row and 8bit
    // for the short one, so the long line changes the encoding chosen.
    QString longLine(2 * 1024 * 1024, QLatin1Char('z'));
    for (int i = 0; i < longLine.size(); i += 1000)
        longLine[i] = QLatin1Char('.');
    QTest::newRow("dots and a 2 MB line") << dots + "\n" + longLine + "\n."
                                          << "base64";
}

void tst_TMail::transparencyAndLongLines()
{
    QFETCH(QString, body);
    QFETCH(QString, encoding);
    SmtpPeer peer;
    QString error;
    QVERIFY2(peer.startRecording("ssl", &error), qPrintable(error));
    TMail mail("127.0.0.1", peer.port(), TMail::Ssl);
    setTimeouts(mail);
    QVERIFY2(mail.sendMail("me@example.org", QString(), {"you@example.org"}, "dots", body),
             qPrintable(mail.lastError().text() + " / " + mail.responseText()));
    const QJsonObject part = peer.record(1).value("message").toObject().value("parts").toArray().at(0).toObject();
    QCOMPARE(part.value("transfer_encoding").toString(), encoding);
    QString received = part.value("text").toString().replace("\r\n", "\n");
    // Comparing sizes first gives a short message on failure. The equality check that follows
    // avoids printing 2 MiB strings.
    QCOMPARE(received.size(), body.size());
    QVERIFY(received == body);
}

// The client writes a message part by part (and a large attachment slice by
// slice); what arrives must be the message's text all the same, byte for byte.
void tst_TMail::wireBytesAreTheMessageText()
{
    SmtpPeer peer;
    QString error;
    QVERIFY2(peer.startRecording("plain", &error), qPrintable(error));
    QByteArray binary;
    for (int i = 0; i < 200000; ++i)
        binary += char((i * 31 + i / 7) & 0xff);
    const QString big = peer.tempPath("big.bin");
    QVERIFY(VekTest::writeFile(big, binary));

    TMimeMessage message;
    message.setSender("me@example.org", QString::fromUtf8("Mé"));
    message.addTo("you@example.org");
    message.setSubject("bytes");
    // Dots at the start of a write, of a line inside one, and at the very end.
    message.addPart(new TMimeHtml(QString::fromUtf8(".<p>Ä</p>\n.\n..x\n.")));
    auto *flattened = new TMimeText(QString::fromUtf8("7bit Ü\n.end"));
    flattened->setEncoding(TMimePart::Encoding7Bit);
    message.addPart(flattened);
    // One 200-character run of "q" makes a line longer than quoted-printable allows, so soft line
    // breaks must appear.
    auto *quoted = new TMimeText(QString::fromUtf8("quoted = printable ü ") + QString(200, QLatin1Char('q')));
    quoted->setEncoding(TMimePart::EncodingQuotedPrintable);
    message.addPart(quoted);
    auto *raw = new TMimePart;
    raw->setContentType("application/x-raw");
    raw->setEncoding(TMimePart::Encoding8Bit);
    // The raw bytes include 0xff, 0xfe and a CRLF-dot-CRLF sequence inside the content.
    raw->setContent(QByteArray("raw \xff\xfe bytes\r\n.\r\n"));
    message.addPart(raw);
    auto *alternative = new TMimeMultiPart(TMimeMultiPart::Alternative);
    alternative->addPart(new TMimeText("plain"));
    alternative->addPart(new TMimeHtml("<b>html</b>"));
    message.addPart(alternative);
    message.addPart(new TMimeAttachment(big));

    MailClient mail("127.0.0.1", peer.port(), TMail::Tcp);
    setTimeouts(mail);
    QVERIFY(mail.connectToHost());
    QVERIFY2(mail.sendMail(message), qPrintable(mail.lastError().text()));
    // What arrives must be exactly message.toString() as UTF-8 plus one CRLF, with no extra or
    // missing bytes.
    const QByteArray expected = message.toString().toUtf8() + "\r\n";
    const QByteArray received = peer.raw(1);
    QCOMPARE(received.size(), expected.size());
    QVERIFY(received == expected);
    // The text is still there to be had from the parts after the send.
    QVERIFY(message.parts().last()->toString().contains(QString::fromLatin1(binary.left(300).toBase64().left(76))));
}

void tst_TMail::secondSendOnSameObject_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("type");
    QTest::newRow("plain") << "plain" << int(TMail::Tcp);
    QTest::newRow("STARTTLS") << "starttls" << int(TMail::Tls);
    QTest::newRow("SSL") << "ssl" << int(TMail::Ssl);
}

void tst_TMail::secondSendOnSameObject()
{
    QFETCH(QString, mode);
    QFETCH(int, type);
    SmtpPeer peer;
    QString error;
    QVERIFY2(peer.startRecording(mode, &error), qPrintable(error));
    TMail mail("127.0.0.1", peer.port(), TMail::ConnectionType(type));
    setTimeouts(mail);
    // CRAM-MD5 is used so that the login, not only the send, runs twice on the same object in each
    // mode.
    mail.setAuthMethod(TMail::AuthCramMd5);
    mail.setUser(User);
    mail.setPassword(Password);
    mail.setToUsers(QString("a@example.org"));
    for (int i = 1; i <= 2; ++i) {
        mail.setSubject(QString("mail %1").arg(i));
        QVERIFY2(mail.send(), qPrintable(QString("send %1: %2").arg(i).arg(mail.lastError().text())));
        // Each send adds exactly one record, so record i holds the mail with subject "mail i".
        QCOMPARE(peer.recordCount(), i);
        QCOMPARE(peer.record(i).value("message").toObject().value("headers").toObject().value("Subject").toString(),
                 QString("mail %1").arg(i));
    }
    // A connection left open by a failed step is replaced, not reused.
    QVERIFY(mail.connectToHost());
    // The second connect finds the first connection still open and must succeed anyway.
    QVERIFY(mail.connectToHost());
    QVERIFY(mail.quit());
}

void tst_TMail::untrustedCertificate_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("type");
    QTest::newRow("STARTTLS") << "starttls" << int(TMail::Tls);
    QTest::newRow("SSL") << "ssl" << int(TMail::Ssl);
}

void tst_TMail::untrustedCertificate()
{
    QFETCH(QString, mode);
    QFETCH(int, type);
    SmtpPeer peer;
    // In this mode the client does not trust the peer's certificate, so every handshake fails.
    peer.setTrustCertificate(false);
    QString error;
    QVERIFY2(peer.startRecording(mode, &error), qPrintable(error));
    TMail mail("127.0.0.1", peer.port(), TMail::ConnectionType(type));
    setTimeouts(mail);
    QVERIFY(!mail.sendMail("me@example.org", QString(), {"you@example.org"}, "s", "b"));
    // A handshake refused for trust is reported as "Connection Timeout", and nothing is delivered.
    QCOMPARE(mail.lastError().text(), QString("Connection Timeout"));
    QCOMPARE(peer.recordCount(), 0);
}

// Uses a QCoreApplication event loop, which is all the sockets and signal spies need.
QTEST_GUILESS_MAIN(tst_TMail)
#include "tst_tmail.moc"
