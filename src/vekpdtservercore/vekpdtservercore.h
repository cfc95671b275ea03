#ifndef VEKPDTSERVERCORE_H
#define VEKPDTSERVERCORE_H

#include "vekpdtservercore_export.h"

#include <memory>

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>

class VekPdtServerCorePrivate;

/*!
 * The production script service of one process. The host program calls
 * instance(), readConfig(), initServiceInfo() and loadTask() in that order
 * on one thread and then runs that thread's event loop: the schedule ticks,
 * the task dispatch and the run bookkeeping all happen there.
 *
 * When the application is about to quit, the schedule thread is stopped
 * and the running tasks are waited for: 30 seconds, then their process
 * groups get SIGTERM and, 5 seconds later, SIGKILL. The tooling request of
 * a run that did not finish goes back as soon as that run has ended.
 * A claim of tooling requests commits only once every file its runs need
 * is written; it takes at most 4 requests (with CAM, one per free
 * interface).
 *
 * Folders: the program's folder is the bin path, its parent the platform
 * path, and the parent of that the root path, which holds
 * "config/vekpdtserver.cfg".
 */
class VEKPDTSERVERCORE_EXPORT VekPdtServerCore : public QObject
{
    Q_OBJECT

public:
    //! The one service core, created on first use; destroyed at process exit,
    //! after every running task has ended.
    static VekPdtServerCore *instance();

    //! Notes that the service is to stop, before the host's event loop
    //! ends: from then on no run starts and no tooling request is claimed,
    //! also for ticks already waiting. Safe to call from a signal handler;
    //! the host still ends its event loop, which stops the service.
    static void requestStop();

    //! The moment the host's start began: the first loadTask() after
    //! initServiceInfo() reckons its calendar times from there when it is
    //! earlier than initServiceInfo(). The service program hands the moment
    //! its process started, so that a calendar time that falls within a
    //! slow start (a loaded host) still fires. An invalid moment: from
    //! initServiceInfo().
    void setStartedAt(const QDateTime &iMoment);

public Q_SLOTS:
    //! The program's folder, absolute (above a macOS bundle when inside one).
    QString appBinPath() const;
    //! The parent of the platform folder.
    QString appRootPath() const;
    //! The parent of the program's folder.
    QString appPlatformPath() const;
    //! Sets the folder of the generated files; empty follows the system's.
    void setAppTempPath(const QString &iTmpPath);
    //! The folder of the generated files.
    QString appTempPath() const;
    //! The folder of the log files.
    QString logDir() const;
    //! Sets the folder of the log files.
    void setLogDir(const QString &iDirStr);
    //! The operating system word: "win32" on Windows, else the kernel type ("linux").
    QString getOs() const;
    //! The name of the platform folder.
    QString getPlatform() const;
    //! Appends iPath to the PATH of this process and of the tasks started later.
    void appendEnvPath(const QString &iPath);
    //! Puts iPath in front of the PATH of this process and of the tasks started later.
    void prependEnvPath(const QString &iPath);
    //! Reads the configuration (iFile, or "config/vekpdtserver.cfg" under the
    //! root path when empty); false keeps the previous one.
    bool readConfig(const QString &iFile = QString());
    //! Sets the highest level the log writes.
    void setDebugLevel(int iDebugLevel);
    //! The configured "service_name".
    QString serviceName() const;
    //! Hands the configuration to the connection pool, records the start in
    //! the service's row of mes_pdt_service (its statements bounded like all
    //! later ones), makes the service's run table when it is missing, and
    //! sets up its CAM interfaces.
    bool initServiceInfo();
    //! The local date and time as "yyyy-MM-dd hh:mm:ss".
    QString getNow();
    //! (Re)loads the active tasks, writes their script files and starts a new
    //! schedule thread with their triggers. The first load after
    //! initServiceInfo() reckons calendar times from the moment the start
    //! began (setStartedAt()): one that fell within the start (the wait for
    //! left runs) fires once, right after the load; a later load, from its
    //! own beginning, for every trigger alike. The schedule notes in
    //! the temporary folder up to when it considered calendar times, and a
    //! restart fires once those that came after that (see the service docs).
    void loadTask();

    /*!
     * Cleans up after a service killed on the same temporary folder. Runs
     * it left still going get a stop's grace period (30 seconds), all
     * together, to end by themselves; those that outlast it are ended, all
     * together (their keepers and process groups get SIGTERM and, 5 seconds
     * later, SIGKILL). Their generated files are removed. Whether a run's
     * tooling request is still its own the run table says (its row, written
     * in the claim's transaction, leaves with the give-back's); such a
     * request goes back (service_flag 1) unless the run ended by itself
     * (its keeper noted that in the run's end mark), or its program
     * outlived its keeper and ended unseen, so that how it ended is
     * unknown: such a request stays taken, and the log names it. Runs of a
     * live service are left alone. A give-back that fails is tried again
     * while the service runs. A stop asked for meanwhile cuts the grace
     * period short. The host calls it once after initServiceInfo() and
     * before loadTask().
     */
    void recoverLeftRuns();
    //! For a start that a stop ends before it loads the tasks: notes in the
    //! schedule's memory the moment this start reckons calendar times from
    //! (setStartedAt()), unless the memory goes on from an earlier one, so
    //! that the next start fires once a calendar time that came during this
    //! one. Nothing once loadTask() made the schedule, which notes itself.
    void noteUnloadedStart();

private Q_SLOTS:
    void onCrontabTriggered(int taskId, const QVariant &iData);
    void onProcessFinished();
    QStringList getAvailableCamInterface();
    QString getScriptFilePath(const QString &iScriptName);
    void appAboutToQuit();

private:
    VekPdtServerCore();
    ~VekPdtServerCore() override;
    void waitRunningProcesses();

    Q_DECLARE_PRIVATE_D(d, VekPdtServerCore)
    const std::unique_ptr<VekPdtServerCorePrivate> d;
    Q_DISABLE_COPY(VekPdtServerCore)
};

#endif // VEKPDTSERVERCORE_H
