#include "vekjsosbridge.h"
#include "terror.h"
#include "tfileio.h"
#include "tfilewriter.h"
#include "tlogger.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQmlEngine>
#include <QSysInfo>
#include <QTextCodec>
#include <QTextStream>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {

const int ExecTimeoutMs = 30000;

// One stream for the life of the process: a stream per call would read
// ahead into its own buffer and lose what it did not return.
QTextStream &stdinStream()
{
    static QTextStream in(stdin, QIODevice::ReadOnly);
    return in;
}

void applyCodec(QTextStream &iStream, const QString &iCodec)
{
    if (QTextCodec *codec = QTextCodec::codecForName(iCodec.toLatin1()))
        iStream.setCodec(codec);
}

// Starts the program as the leader of a process group of its own, so that
// a time-out can end it together with whatever it started.
class GroupProcess : public QProcess
{
protected:
    void setupChildProcess() override
    {
#ifdef Q_OS_UNIX
        ::setpgid(0, 0);
        // The runner ignores it for its own writes; the program runs as it
        // would from a shell.
        ::signal(SIGXFSZ, SIG_DFL);
#endif
    }
};

} // namespace

VekJsOsBridge::VekJsOsBridge(QObject *iParent)
    : QObject(iParent)
{}

QString VekJsOsBridge::env(const QString &iName) { return QString::fromUtf8(qgetenv(iName.toUtf8().constData())); }

bool VekJsOsBridge::setEnv(const QString &iName, const QString &iValue)
{
    return qputenv(iName.toUtf8().constData(), iValue.toUtf8());
}

QString VekJsOsBridge::stdinReadAll() { return stdinStream().readAll(); }

QString VekJsOsBridge::stdinReadLine() { return stdinStream().readLine(); }

void VekJsOsBridge::stdoutWrite(const QByteArray &iData)
{
    QTextStream out(stdout, QIODevice::WriteOnly);
    out << QString::fromUtf8(iData);
    out.flush();
}

QString VekJsOsBridge::osType()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("win");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("mac");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QSysInfo::kernelType();
#endif
}

QString VekJsOsBridge::osName() { return QSysInfo::productType(); }

QString VekJsOsBridge::osBit() { return QSysInfo::currentCpuArchitecture(); }

QString VekJsOsBridge::osVersion() { return QSysInfo::productVersion(); }

QString VekJsOsBridge::osKernelType() { return QSysInfo::kernelType(); }

QString VekJsOsBridge::osKernelVersion() { return QSysInfo::kernelVersion(); }

QString VekJsOsBridge::hostName() { return QSysInfo::machineHostName(); }

bool VekJsOsBridge::isFileExists(const QString &iFile) { return QFileInfo::exists(iFile); }

bool VekJsOsBridge::isDirExists(const QString &iDir) { return QFileInfo(iDir).isDir(); }

namespace {

// The text of a script's file, read only when it is a regular file (or a
// resource) of at most VekJsOsBridge::MaxReadBytes: a device such as
// /dev/zero, a huge file or a pipe would grow without end or block for
// ever. A refusal is one error line in the log and a null string.
QString readScriptFile(const QString &iFile, const QString &iCodec)
{
    TError error;
    QByteArray bytes = TFileIo::readBoundedFileByteArray(iFile, VekJsOsBridge::MaxReadBytes, &error);
    if (bytes.isNull()) {
        // A file that is not there is an everyday question ("is it
        // there?"), answered by the empty text alone.
        if (QFileInfo::exists(iFile))
            VEK_LOG(error.text(), "error", 0);
        return QString();
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    QTextStream in(&buffer);
    applyCodec(in, iCodec);
    return in.readAll();
}

} // namespace

QString VekJsOsBridge::readFileAll(const QString &iFile, const QString &iCodec)
{
    return readScriptFile(iFile, iCodec);
}

QStringList VekJsOsBridge::readFileLines(const QString &iFile, const QString &iCodec)
{
    QStringList lines;
    QString text = readScriptFile(iFile, iCodec);
    QTextStream in(&text, QIODevice::ReadOnly);
    while (!in.atEnd())
        lines.append(in.readLine());
    return lines;
}

bool VekJsOsBridge::removeFile(const QString &iFile) { return QFile::remove(iFile); }

bool VekJsOsBridge::writeFile(const QString &iFilePath, const QString &iFileContent, const QString &iMode,
                              const QString &iCodec, bool iWithBom)
{
    const bool append = iMode.toUpper() == QLatin1String("APPEND");
    // The text is encoded first, as a stream on the file would have encoded
    // it. A mark in the middle of a file would turn up as a stray character.
    QByteArray bytes;
    {
        QTextStream out(&bytes, QIODevice::WriteOnly);
        applyCodec(out, iCodec);
        out.setGenerateByteOrderMark(iWithBom && (!append || QFileInfo(iFilePath).size() == 0));
        out << iFileContent;
        out.flush();
    }
    // Overwriting replaces the old contents only once the new ones are all
    // on disk; an append goes in whole or not at all.
    TError error;
    QString cause;
    if (append ? TFileWriter::append(iFilePath, bytes, &cause) : TFileIo::writeFileByteArray(bytes, iFilePath, &error))
        return true;
    VEK_LOG(append ? QStringLiteral("append to file %1 failed, error : %2").arg(iFilePath, cause) : error.text(),
            "error", 0);
    return false;
}

QString VekJsOsBridge::exec(const QString &iProgram, const QStringList &iArguments)
{
    GroupProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(iProgram, iArguments, QIODevice::ReadWrite);
    if (!process.waitForStarted())
        return QString();
    if (!process.waitForFinished(ExecTimeoutMs)) {
#ifdef Q_OS_UNIX
        ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
#endif
        process.kill();
        process.waitForFinished();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QObject *VekJsOsBridge::logger()
{
    TLogger *log = TLogger::instance();
    // Returned to a script, an object without a parent would otherwise be
    // handed to the script engine's collector.
    QQmlEngine::setObjectOwnership(log, QQmlEngine::CppOwnership);
    return log;
}
