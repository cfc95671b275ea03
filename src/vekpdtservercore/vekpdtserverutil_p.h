#ifndef VEKPDTSERVERUTIL_P_H
#define VEKPDTSERVERUTIL_P_H

#include "tautotestexport.h"
#include "tlogger.h"
#include "vekpdtservercore_export.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

namespace VekPdtServerUtil {

//! Owner read and write: files that hold passwords or decoded scripts.
constexpr int privateFile = 0600;
//! Owner read, write and run: generated scripts.
constexpr int privateScript = 0700;

/*!
 * Writes iData as the whole new content of iPath, created with iMode in the
 * call that creates it: an existing file of that name is removed first, so
 * nobody who opened the old one reads the new content, and the content is
 * never readable by others, not even for a moment. A partly written file
 * is removed. False, with the reason in oReason, on failure.
 */
bool writePrivateFile(const QString &iPath, const QByteArray &iData, int iMode, QString *oReason = nullptr);

#ifdef Q_OS_UNIX
//! Writes all iSize bytes of iData at offset iAt of iFd, again after an
//! interruption. False, with errno set (EIO where nothing was written), when
//! any of it could not be written.
bool writeAt(int iFd, const char *iData, qint64 iSize, qint64 iAt);
#endif

//! Makes the folder iPath (and its missing parents) and gives iPath itself
//! owner-only access (0700). False with oReason on failure.
bool makePrivateDir(const QString &iPath, QString *oReason = nullptr);

//! The JSON object in iPath as a map; empty when unreadable.
QVariantMap readJsonFile(const QString &iPath);
//! Replaces iPath with the compact JSON of iMap (owner-only) in one step: a
//! reader, or a service killed meanwhile, sees the old or the new file whole.
bool replaceJsonFile(const QString &iPath, const QVariantMap &iMap, QString *oReason = nullptr);
//! When process iPid started, in clock ticks after boot (what tells a
//! process from a later one with the same number); 0 when there is none.
qint64 processStartTime(qint64 iPid);
//! Whether process iPid is running and started at iStartTime (a zombie
//! counts as ended).
bool isSameProcessAlive(qint64 iPid, qint64 iStartTime);

//! Whether process group iGroup has a member that has not ended.
bool isGroupAlive(qint64 iGroup);

//! The end mark beside run record iRunRecord: made by the service, its
//! space reserved, before the run starts; the service and the run keeper
//! note the run's steps there (the run ledger).
QString runEndMark(const QString &iRunRecord);
//! Makes the end mark iPath, empty, with room for the keeper's notes
//! reserved on the disk. False with oReason on failure.
bool prepareEndMark(const QString &iPath, QString *oReason = nullptr);

//! Notes that the service stops: from then on no run starts. Safe in a
//! signal handler and from any thread; it is never undone.
void setStopRequested();
//! Whether the service stops.
bool isStopRequested();

//! True when a name read from the database may become one part of a path:
//! not empty, not ".", no "/", no "\", no ".." and no NUL.
bool isSafePathPart(const QString &iName);
//! Whether iChar ends or splits a log line (the C0 and C1 controls, DEL,
//! the line and paragraph separators) or changes the order in which the
//! rest of it is shown (the bidirectional controls).
bool isHostileInLogLine(ushort iChar);
//! iName for a log line: a NUL shows as "\0", every other character that
//! isHostileInLogLine as "\u" and its four hexadecimal digits.
VEK_AUTOTEST_EXPORT(VEKPDTSERVERCORE_EXPORT) QString printableName(const QString &iName);

//! iText as one word for /bin/sh and csh: in single quotes, with each
//! single quote closed, escaped and reopened.
QString shellQuote(const QString &iText);

#ifdef VEK_PDTSERVER_CRASH_POINTS
//! Kills this process (SIGKILL) when iName is the step named in the
//! environment's VEK_PDTSERVER_CRASH_AT, once per process. Only in the
//! test-only builds of the service made with VEK_PDTSERVER_CRASH_POINTS.
void crashPoint(const char *iName);
#endif

} // namespace VekPdtServerUtil

// A named step of a run's ledger at which the test-only builds of the
// service can be killed; nothing at all in the shipped programs.
#ifdef VEK_PDTSERVER_CRASH_POINTS
#define VEK_CRASH_POINT(name) VekPdtServerUtil::crashPoint(name)
#else
#define VEK_CRASH_POINT(name) static_cast<void>(0)
#endif

#endif // VEKPDTSERVERUTIL_P_H
