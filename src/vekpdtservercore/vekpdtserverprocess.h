#ifndef VEKPDTSERVERPROCESS_H
#define VEKPDTSERVERPROCESS_H

#include "vekpdtservercore_export.h"

#include <memory>

#include <QThread>
#include <QVariantMap>

class VekPdtServerProcessPrivate;

/*!
 * One run of a scheduled task. The thread writes the argument map as a JSON
 * file named by a fresh UUID in "app_temp_path" (owner-only), starts the
 * runner chosen by "script_type" (vekjs beside the service for "JS" and
 * "JAVASCRIPT", vekperl under the platform folder for "PERL" and "PL") with
 * the script file and the argument file, waits for it without a time limit,
 * and removes what it wrote. The program runs in a process group of its
 * own and inherits no descriptor but 0, 1 and 2. A run with a run record is
 * started through the keeper "vekpdtkeeper" beside the runner ("app_bin_path"),
 * which runs in a session of its own apart from that group, outlives a
 * killed service and notes in the run's end mark the group and, when the
 * program ended by itself, how; its error output (2) is a pipe that the run
 * passes on to the service's own error output. A run that ends with a
 * non-zero status or by a signal (unless the service ended it) is logged as
 * an error with the last line it wrote there. A run whose keeper is ended
 * lasts until its process group is empty.
 *
 * A run with "link_cam" of 1 or more runs inside a CAM program instead: a
 * csh script starts the runner, and a launch file sets the CAM environment
 * and starts the CAM program on that csh script (a POSIX sh script ending in
 * ".sh" here, a ".bat" file on Windows).
 */
class VEKPDTSERVERCORE_EXPORT VekPdtServerProcess : public QThread
{
    Q_OBJECT

public:
    explicit VekPdtServerProcess(QObject *iParent = nullptr);
    ~VekPdtServerProcess() override;

    //! The service's record of this run (a JSON file beside the generated
    //! files, written by the service with the names of those files before
    //! the run starts); its keeper notes the run's process group in the end
    //! mark beside it, so that a service started after this one was killed
    //! can end the run and clean up after it. Empty: no record.
    void setRunRecordFile(const QString &iPath);
    //! Names and writes the files the run hands its program (the argument
    //! file; for a CAM run the csh script and the launch file too), owner-only
    //! and on disk, before the run starts; the run then does not write them
    //! again. False, with the file and the cause in oFailure and nothing left
    //! behind, when one cannot be written.
    bool writeRunFiles(QString *oFailure);
    //! The files the run hands its program, named (not written) on the first
    //! call, so that the run's record can list them before they exist.
    QStringList runFiles();
    //! Whether the run's keeper was ended while the program went on, so that
    //! how the program ended is not known (the run lasted until its process
    //! group was empty).
    bool isEndUnknown() const;
    //! Whether the run went through its keeper, whose notes in the run's end
    //! mark say how it went.
    bool hasKeeper() const;
    //! Whether the task's program (runner, or the CAM launch file's shell)
    //! was started; false before, and for good when it could not be (also
    //! when the service stopped before it started).
    bool isProgramStarted() const;
    //! Whether a stop kept the program from starting: the run gave up
    //! before its program could run ("the service stops"), on the service's
    //! stop or on one that reached the run's keeper first. A run whose
    //! program failed to start for another reason is not one.
    bool isStoppedBeforeStart() const;
    //! The process group of the started program (its first process's id),
    //! 0 before the start; kept after the program ended.
    qint64 programGroup() const;
    //! Whether the program, once started, ended only after endProgram()
    //! (a run that ended by itself just before is not one the service ended).
    bool isEndedByService() const;
    //! Sends the program's process group SIGTERM, or SIGKILL when iKill;
    //! a program not started yet will not start any more. Safe from any thread.
    void endProgram(bool iKill);

public Q_SLOTS:
    //! Replaces the task argument map.
    void setProcessArgv(const QVariantMap &iArgv);
    //! A copy of the task argument map.
    QVariantMap processArgv() const;
    //! The thread body: writes the files, runs the task, waits, cleans up.
    void run() override;

private:
    QString getProcessBinPath() const;
    bool writeArgvFile();
    void writeCamAuotRunFile();

    Q_DECLARE_PRIVATE_D(d, VekPdtServerProcess)
    const std::unique_ptr<VekPdtServerProcessPrivate> d;
    // The service settles a run by what its thread saw of the program.
    friend class VekPdtServerCorePrivate;
    Q_DISABLE_COPY(VekPdtServerProcess)
};

#endif // VEKPDTSERVERPROCESS_H
