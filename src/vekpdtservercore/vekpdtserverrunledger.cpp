#include "vekpdtserverrunledger_p.h"

#include "vekpdtserverutil_p.h"

#include "terror.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using Ledger = VekPdtServerRunLedger;
using A = Ledger::Action;

// Where each note lies in the end mark; the keeper and the program it lets
// go write the run, the end and the go notes at the same places. The room
// at 128 held the commit note of an earlier version of the service.
constexpr int kEndNoteAt = 96;
constexpr int kGiveBackNoteAt = 192;
constexpr int kWatchNoteAt = 224;
constexpr int kNoteRoom = 32;
static_assert(kWatchNoteAt + kNoteRoom <= Ledger::markSize, "the notes lie in the mark's reserved room");

constexpr int kAny = -1;
constexpr int R(Ledger::Row iRow) { return int(iRow); }
constexpr int G(Ledger::GiveBack iState) { return int(iState); }
constexpr int E(Ledger::End iEnd) { return int(iEnd); }
constexpr int W(Ledger::Watch iWatch) { return int(iWatch); }

// The recovery table. A run still going is waited for within the grace and
// ended after it; every other row is for a run that is over. Whether the
// request is the run's is the run table's to say: its row is written in
// the claim's transaction and removed in the give-back's, so a claim or a
// give-back that a kill cut short is never a guess. A run the service ended
// while its program lived (after the grace) goes back, whatever end its
// keeper then noted: the service notes that before it signals, and a
// program that takes its signal and exits stops short of its work as often
// as not. Otherwise the run's own end decides, as its keeper noted it: a
// program that exited finished its work
// (whatever its status, and whoever else a stop reached), and so did one
// that died of a signal while no stop was on (a crash, an OOM kill): the
// request stays taken. One that died of a signal after a stop reached its
// keeper was cut by the stop (row 18, the last: a note no keeper before it
// wrote), and goes back; so does one an earlier keeper noted "stopped" (it
// noted that for any program still running when the stop came, finished
// or not), one that never started and one never let go. Without an end
// noted, a run whose program lived on after its keeper (a service saw it)
// and then ended unseen stays taken and is named; and one of which nothing lives and
// nothing shows that its program outlived its keeper is taken for a run
// killed with its service and its keeper, the common case by far (a stop
// time-out of a container runtime, the OOM killer of the group, a power
// loss), and goes back.
// clang-format off
const Ledger::TableRow kTable[] = {
    // going graceOver request row                     giveBack                     released end                        watch                       action
    {kAny,  kAny,     kAny,   kAny,                    G(Ledger::GiveBack::Settled), kAny,   kAny,                      kAny,                       A::Forget},
    {1,     0,        kAny,   kAny,                    kAny,                        kAny,    kAny,                      kAny,                       A::Wait},
    {1,     1,        kAny,   kAny,                    kAny,                        kAny,    kAny,                      kAny,                       A::End},
    {0,     kAny,     0,      kAny,                    kAny,                        kAny,    kAny,                      kAny,                       A::Forget},
    {0,     kAny,     1,      R(Ledger::Row::Absent),  kAny,                        kAny,    kAny,                      kAny,                       A::Forget},
    {0,     kAny,     1,      R(Ledger::Row::Unreadable), kAny,                     kAny,    kAny,                      kAny,                       A::Leave},
    {0,     kAny,     1,      R(Ledger::Row::Unknown), kAny,                        kAny,    kAny,                      kAny,                       A::KeepUnknownOwner},
    {0,     kAny,     1,      R(Ledger::Row::Present), G(Ledger::GiveBack::Kept),   kAny,    kAny,                      kAny,                       A::Keep},
    {0,     kAny,     1,      R(Ledger::Row::Present), G(Ledger::GiveBack::Owed),   kAny,    kAny,                      kAny,                       A::GiveBack},
    {0,     kAny,     1,      R(Ledger::Row::Present), G(Ledger::GiveBack::InFlight), kAny,  kAny,                      kAny,                       A::GiveBack},
    {0,     kAny,     1,      R(Ledger::Row::Present), G(Ledger::GiveBack::None),   kAny,    kAny,                      W(Ledger::Watch::Cut),      A::GiveBack},
    {0,     kAny,     1,      R(Ledger::Row::Present), G(Ledger::GiveBack::None),   kAny,    E(Ledger::End::ByItself),  kAny,                       A::KeepDone},
    {0,     kAny,     1,      R(Ledger::Row::Present), G(Ledger::GiveBack::None),   kAny,    E(Ledger::End::Stopped),   kAny,                       A::GiveBack},
    {0,     kAny,     1,      R(Ledger::Row::Present), G(Ledger::GiveBack::None),   kAny,    E(Ledger::End::NotStarted), kAny,                      A::GiveBack},
    {0,     kAny,     1,      R(Ledger::Row::Present), G(Ledger::GiveBack::None),   0,       E(Ledger::End::None),      kAny,                       A::GiveBack},
    {0,     kAny,     1,      R(Ledger::Row::Present), G(Ledger::GiveBack::None),   1,       E(Ledger::End::None),      W(Ledger::Watch::Outlived), A::KeepUnknownEnd},
    {0,     kAny,     1,      R(Ledger::Row::Present), G(Ledger::GiveBack::None),   1,       E(Ledger::End::None),      W(Ledger::Watch::None),     A::GiveBack},
    {0,     kAny,     1,      R(Ledger::Row::Present), G(Ledger::GiveBack::None),   kAny,    E(Ledger::End::CutByStop), kAny,                       A::GiveBack},
};
// clang-format on

bool matches(int iCell, int iValue) { return iCell == kAny || iCell == iValue; }

} // namespace

const VekPdtServerRunLedger::TableRow *VekPdtServerRunLedger::recoveryTable(int *oSize)
{
    *oSize = int(sizeof kTable / sizeof kTable[0]);
    return kTable;
}

int VekPdtServerRunLedger::decideRow(const Observation &iSeen)
{
    const int size = int(sizeof kTable / sizeof kTable[0]);
    for (int index = 0; index < size; ++index) {
        const TableRow &row = kTable[index];
        if (matches(row.going, iSeen.going) && matches(row.graceOver, iSeen.graceOver)
            && matches(row.request, iSeen.request) && matches(row.row, R(iSeen.row))
            && matches(row.giveBack, G(iSeen.giveBack)) && matches(row.released, iSeen.released)
            && matches(row.end, E(iSeen.end)) && matches(row.watch, W(iSeen.watch)))
            return index;
    }
    return -1;
}

VekPdtServerRunLedger::Action VekPdtServerRunLedger::decide(const Observation &iSeen)
{
    // The table covers every observation; were it ever not to, the request
    // would stay taken and be named rather than run twice.
    const int row = decideRow(iSeen);
    return row < 0 ? Action::KeepUnknownEnd : kTable[row].action;
}

QString VekPdtServerRunLedger::giveBackReason(const Observation &iSeen)
{
    // The service notes that it ends a run before it sends its signals:
    // any other stop came from outside (a service manager that signals
    // every process of the service, an operator).
    // A stop noted as the end shows the program ran, whether or not its
    // "go" was read.
    if (iSeen.watch == Watch::Cut)
        return QStringLiteral("its run was ended by the service");
    if (iSeen.end == End::CutByStop)
        return QStringLiteral("its run was ended by a signal from outside%1")
                .arg(iSeen.endSignal > 0 ? QStringLiteral(" (signal %1)").arg(iSeen.endSignal) : QString());
    if (iSeen.end == End::Stopped)
        return QStringLiteral("its keeper, of an earlier version, noted a stop and not how its program ended");
    if (iSeen.end == End::NotStarted || !iSeen.released)
        return QStringLiteral("its run never started");
    if (iSeen.end == End::ByItself)
        return QStringLiteral("its run did not end by itself");
    return QStringLiteral("its run ended with its keeper before anyone noted how, as when the service is killed with "
                          "all its processes, and nothing shows it finished");
}

QString VekPdtServerRunLedger::markPath(const QString &iRecord) { return VekPdtServerUtil::runEndMark(iRecord); }

namespace {

using Words = QList<QByteArray>;

// The notes of an end mark, one line each: its first word, how many words
// it has, and what it says. A line that matches none (a torn or foreign
// one) says nothing; a later note of a kind overrides an earlier one.
struct MarkNote
{
    const char *word;
    int words;
    void (*read)(Ledger::Mark &ioMark, const Words &iWords);
};

// "exit N", "signal N" (by itself), "failed N" (never started) and
// "stopped N" (cut by a stop): only with a number.
void readEnd(Ledger::Mark &ioMark, const Words &iWords, Ledger::End iEnd)
{
    bool isNumber = false;
    const int number = iWords.at(1).toInt(&isNumber);
    if (isNumber) {
        ioMark.endNote = QString::fromLatin1(iWords.at(0) + ' ' + iWords.at(1));
        ioMark.end = iEnd;
        ioMark.endSignal = iWords.at(0) == "signal" || iWords.at(0) == "stopped" ? number : 0;
    }
}

const MarkNote kMarkNotes[] = {
        {"run", 5,
         [](Ledger::Mark &ioMark, const Words &iWords) {
             ioMark.group = iWords.at(1).toLongLong();
             ioMark.groupStart = iWords.at(2).toLongLong();
             ioMark.keeper = iWords.at(3).toLongLong();
             ioMark.keeperStart = iWords.at(4).toLongLong();
         }},
        {"exit", 2, [](Ledger::Mark &ioMark, const Words &iWords) { readEnd(ioMark, iWords, Ledger::End::ByItself); }},
        {"signal", 2,
         [](Ledger::Mark &ioMark, const Words &iWords) { readEnd(ioMark, iWords, Ledger::End::ByItself); }},
        {"failed", 2,
         [](Ledger::Mark &ioMark, const Words &iWords) { readEnd(ioMark, iWords, Ledger::End::NotStarted); }},
        // The keeper notes "stopped" and then "stopped N": the second, when
        // it is there, says more; the first alone is an earlier keeper's.
        {"stopped", 1,
         [](Ledger::Mark &ioMark, const Words &) {
             ioMark.endNote = QStringLiteral("stopped");
             ioMark.end = Ledger::End::Stopped;
             ioMark.endSignal = 0;
         }},
        {"stopped", 2,
         [](Ledger::Mark &ioMark, const Words &iWords) { readEnd(ioMark, iWords, Ledger::End::CutByStop); }},
        {"claim", 1, [](Ledger::Mark &ioMark, const Words &) { ioMark.claimNoted = true; }},
        {"go", 1, [](Ledger::Mark &ioMark, const Words &) { ioMark.released = true; }},
        {"owed", 1, [](Ledger::Mark &ioMark, const Words &) { ioMark.giveBack = Ledger::GiveBack::Owed; }},
        {"giveback", 1, [](Ledger::Mark &ioMark, const Words &) { ioMark.giveBack = Ledger::GiveBack::InFlight; }},
        {"kept", 1, [](Ledger::Mark &ioMark, const Words &) { ioMark.giveBack = Ledger::GiveBack::Kept; }},
        {"settled", 1, [](Ledger::Mark &ioMark, const Words &) { ioMark.giveBack = Ledger::GiveBack::Settled; }},
        {"outlived", 1, [](Ledger::Mark &ioMark, const Words &) { ioMark.watch = Ledger::Watch::Outlived; }},
        {"cut", 1, [](Ledger::Mark &ioMark, const Words &) { ioMark.watch = Ledger::Watch::Cut; }},
};

void readNote(Ledger::Mark &ioMark, const char *iLine, int iSize)
{
    const Words words = QByteArray(iLine, iSize).simplified().split(' ');
    for (const MarkNote &note : kMarkNotes) {
        if (words.size() == note.words && words.at(0) == note.word) {
            note.read(ioMark, words);
            return;
        }
    }
}

bool isBlank(char iChar) { return iChar == ' ' || (iChar >= '\t' && iChar <= '\r'); }

} // namespace

VekPdtServerRunLedger::Mark VekPdtServerRunLedger::readMark(const QString &iPath)
{
    Mark mark;
    QFile file(iPath);
    if (!file.open(QIODevice::ReadOnly))
        return mark;
    // The notes lie in reserved room that holds NULs and blanks elsewhere:
    // read at the end of every run, the mark's empty lines are skipped
    // without a copy.
    const QByteArray text = file.read(4096);
    const char *const data = text.constData();
    const int size = text.size();
    for (int at = 0, next = 0; at < size; at = next + 1) {
        bool blank = true;
        for (next = at; next < size && data[next] != '\n' && data[next] != '\0'; ++next)
            blank = blank && isBlank(data[next]);
        if (!blank)
            readNote(mark, data + at, next - at);
    }
    return mark;
}

VekPdtServerRunLedger::~VekPdtServerRunLedger()
{
#ifdef Q_OS_UNIX
    if (markFd >= 0)
        ::close(markFd);
#endif
}

bool VekPdtServerRunLedger::prepare(const QString &iPath, const QVariantMap &iRecord, QString *oFailure)
{
    path = iPath;
    content = iRecord;
    const QString mark = endMarkPath();
    QString reason;
    // The record comes first and names the other files before they exist:
    // whatever happens to this service from here on, the next one to start
    // on this folder learns of the run, of its claim and of its files.
    if (!VekPdtServerUtil::replaceJsonFile(path, content, &reason)) {
        *oFailure = QStringLiteral("write run record [%1] failed: %2").arg(path, reason);
    } else if (!VekPdtServerUtil::prepareEndMark(mark, &reason)) {
        *oFailure = QStringLiteral("write end mark [%1] failed: %2").arg(mark, reason);
    } else {
#ifdef Q_OS_UNIX
        markFd = openMark(mark);
        if (markFd >= 0)
            return true;
        *oFailure = QStringLiteral("open end mark [%1] failed: %2").arg(mark, qt_error_string(errno));
#else
        return true;
#endif
    }
    remove();
    return false;
}

int VekPdtServerRunLedger::openMark(const QString &iPath)
{
#ifdef Q_OS_UNIX
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(iPath).constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    return fd;
#else
    Q_UNUSED(iPath)
    return -1;
#endif
}

void VekPdtServerRunLedger::adopt(const QString &iPath, const QVariantMap &iRecord)
{
    path = iPath;
    content = iRecord;
    // Opened for each note, not held: a start may take over very many. A
    // folder that turned read-only keeps the mark from being opened for
    // writing: the ledger then notes nothing, and the run table alone says
    // whether the request is still the run's.
    adopted = true;
}

QString VekPdtServerRunLedger::runId() const
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return name.left(name.indexOf(QLatin1Char('.')));
}

bool VekPdtServerRunLedger::hasRunRow() const { return content.value(QStringLiteral("run_row")).toBool(); }

namespace {

#ifdef Q_OS_UNIX
// Writes iText (one line) at iAt of the mark iFd, blank to the end of its
// room so that a shorter note overwrites a longer one whole.
bool writeNote(int iFd, int iAt, int iRoom, const char *iText, bool iSync)
{
    QByteArray text(iText);
    text.append('\n');
    if (iFd < 0 || text.size() > iRoom)
        return false;
    text = text.leftJustified(iRoom, ' ');
    text[iRoom - 1] = '\n';
    return VekPdtServerUtil::writeAt(iFd, text.constData(), text.size(), iAt) && (!iSync || ::fdatasync(iFd) == 0);
}
#endif

} // namespace

bool VekPdtServerRunLedger::note(int iAt, int iRoom, const char *iText, bool iSync)
{
#ifdef Q_OS_UNIX
    if (markFd < 0 && adopted) {
        const int fd = openMark(endMarkPath());
        const bool noted = writeNote(fd, iAt, iRoom, iText, iSync);
        if (fd >= 0)
            ::close(fd);
        return noted;
    }
    return writeNote(markFd, iAt, iRoom, iText, iSync);
#else
    Q_UNUSED(iAt)
    Q_UNUSED(iRoom)
    Q_UNUSED(iText)
    Q_UNUSED(iSync)
    return false;
#endif
}

bool VekPdtServerRunLedger::noteWatch(int iMarkFd, Watch iWatch)
{
#ifdef Q_OS_UNIX
    // On disk before the service goes on: the next start must not take a
    // program that outlived its keeper for one killed with it.
    switch (iWatch) {
    case Watch::Outlived:
        return writeNote(iMarkFd, kWatchNoteAt, kNoteRoom, "outlived", true);
    case Watch::Cut:
        return writeNote(iMarkFd, kWatchNoteAt, kNoteRoom, "cut", true);
    case Watch::None:
        break;
    }
#else
    Q_UNUSED(iMarkFd)
    Q_UNUSED(iWatch)
#endif
    return false;
}

bool VekPdtServerRunLedger::noteWatch(Watch iWatch)
{
    switch (iWatch) {
    case Watch::Outlived:
        return note(kWatchNoteAt, kNoteRoom, "outlived", true);
    case Watch::Cut:
        return note(kWatchNoteAt, kNoteRoom, "cut", true);
    case Watch::None:
        break;
    }
    return false;
}

bool VekPdtServerRunLedger::noteGiveBack(GiveBack iState)
{
    switch (iState) {
    case GiveBack::Owed:
        return note(kGiveBackNoteAt, kNoteRoom, "owed", false);
    case GiveBack::InFlight:
        return note(kGiveBackNoteAt, kNoteRoom, "giveback", true);
    // Not synced: lost with the machine, the note leaves a run whose row
    // the run table still holds, and the next start decides it the same way.
    case GiveBack::Kept:
        return note(kGiveBackNoteAt, kNoteRoom, "kept", false);
    case GiveBack::Settled:
        return note(kGiveBackNoteAt, kNoteRoom, "settled", false);
    case GiveBack::None:
        break;
    }
    return false;
}

bool VekPdtServerRunLedger::remove()
{
    if (path.isEmpty())
        return true;
    const QString mark = endMarkPath();
    bool removed = true;
    for (const QString &file : QStringList {path, path + QStringLiteral(".new"), mark, mark + QStringLiteral(".new")}) {
        QFile handle(file);
        if (!handle.remove() && handle.exists()) {
            VEK_LOG(QStringLiteral("remove run file [%1] failed: %2").arg(file, handle.errorString()), "error", 0);
            removed = false;
        }
    }
    return removed;
}
