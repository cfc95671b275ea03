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

// Where each note lies in the end mark; the keeper writes the run, the go
// and the end notes at the same places.
constexpr int kEndNoteAt = 96;
constexpr int kClaimNoteAt = 128;
constexpr int kGiveBackNoteAt = 192;
constexpr int kNoteRoom = 32;

constexpr int kAny = -1;
constexpr int C(Ledger::Claim iClaim) { return int(iClaim); }
constexpr int G(Ledger::GiveBack iState) { return int(iState); }
constexpr int E(Ledger::End iEnd) { return int(iEnd); }

// The recovery table. A run still going is waited for within the grace and
// ended after it; every other row is for a run that is over. The claim's
// commit is known from the ledger's "claim" note (or a group note: a
// program starts only after the commit), and on PostgreSQL from the claim's
// transaction; a request whose commit, or whose give-back, cannot be known
// is never given back: it stays taken and is named. A run ends by itself
// only when its keeper noted so, whatever the service asked for meanwhile;
// a run released by its keeper without an end noted lost its keeper, and
// nobody can say whether it did its work.
// clang-format off
const Ledger::TableRow kTable[] = {
    // going graceOver request claim                         giveBack                          row   released end                           action
    {kAny,  kAny,     kAny,   kAny,                          G(Ledger::GiveBack::Settled),     kAny, kAny,    kAny,                          A::Forget},
    {1,     0,        kAny,   kAny,                          kAny,                             kAny, kAny,    kAny,                          A::Wait},
    {1,     1,        kAny,   kAny,                          kAny,                             kAny, kAny,    kAny,                          A::End},
    {0,     kAny,     0,      kAny,                          kAny,                             kAny, kAny,    kAny,                          A::Forget},
    {0,     kAny,     1,      kAny,                          G(Ledger::GiveBack::InFlight),    1,    kAny,    kAny,                          A::Forget},
    {0,     kAny,     1,      kAny,                          G(Ledger::GiveBack::InFlight),    0,    kAny,    kAny,                          A::KeepUnknownGiveBack},
    {0,     kAny,     1,      kAny,                          G(Ledger::GiveBack::InFlight),    kAny, kAny,    kAny,                          A::Leave},
    {0,     kAny,     1,      kAny,                          G(Ledger::GiveBack::Owed),        kAny, kAny,    kAny,                          A::GiveBack},
    {0,     kAny,     1,      C(Ledger::Claim::NotCommitted), kAny,                            kAny, kAny,    kAny,                          A::Forget},
    {0,     kAny,     1,      C(Ledger::Claim::Unknown),     kAny,                             1,    kAny,    kAny,                          A::Forget},
    {0,     kAny,     1,      C(Ledger::Claim::Unknown),     kAny,                             0,    kAny,    kAny,                          A::KeepUnknownClaim},
    {0,     kAny,     1,      C(Ledger::Claim::Unknown),     kAny,                             kAny, kAny,    kAny,                          A::Leave},
    {0,     kAny,     1,      C(Ledger::Claim::Committed),   kAny,                             kAny, kAny,    E(Ledger::End::ByItself),      A::KeepDone},
    {0,     kAny,     1,      C(Ledger::Claim::Committed),   kAny,                             kAny, kAny,    E(Ledger::End::ByService),     A::GiveBack},
    {0,     kAny,     1,      C(Ledger::Claim::Committed),   kAny,                             kAny, kAny,    E(Ledger::End::NotStarted),    A::GiveBack},
    {0,     kAny,     1,      C(Ledger::Claim::Committed),   kAny,                             kAny, 0,       E(Ledger::End::None),          A::GiveBack},
    {kAny,  kAny,     kAny,   kAny,                          kAny,                             kAny, kAny,    kAny,                          A::KeepUnknownEnd},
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
            && matches(row.request, iSeen.request) && matches(row.claim, C(iSeen.claim))
            && matches(row.giveBack, G(iSeen.giveBack)) && matches(row.row, iSeen.row)
            && matches(row.released, iSeen.released) && matches(row.end, E(iSeen.end)))
            return index;
    }
    return size - 1;
}

VekPdtServerRunLedger::Action VekPdtServerRunLedger::decide(const Observation &iSeen)
{
    return kTable[decideRow(iSeen)].action;
}

QString VekPdtServerRunLedger::markPath(const QString &iRecord) { return VekPdtServerUtil::runEndMark(iRecord); }

VekPdtServerRunLedger::Mark VekPdtServerRunLedger::readMark(const QString &iPath)
{
    Mark mark;
    QFile file(iPath);
    if (!file.open(QIODevice::ReadOnly))
        return mark;
    // The notes lie in reserved room that holds NULs elsewhere.
    QByteArray text = file.read(4096);
    text.replace('\0', '\n');
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        const QByteArray &word = words.at(0);
        bool isNumber = false;
        if (words.size() == 5 && word == "run") {
            mark.group = words.at(1).toLongLong();
            mark.groupStart = words.at(2).toLongLong();
            mark.keeper = words.at(3).toLongLong();
            mark.keeperStart = words.at(4).toLongLong();
        } else if (words.size() == 2 && (word == "exit" || word == "signal" || word == "failed")) {
            words.at(1).toInt(&isNumber);
            if (isNumber) {
                mark.endNote = QString::fromLatin1(word + ' ' + words.at(1));
                mark.end = word == "failed" ? End::NotStarted : End::ByItself;
            }
        } else if (words.size() == 1 && word == "stopped") {
            mark.endNote = QString::fromLatin1(word);
            mark.end = End::ByService;
        } else if (words.size() == 1 && word == "claim") {
            mark.claimCommitted = true;
        } else if (words.size() == 1 && word == "go") {
            mark.released = true;
        } else if (words.size() == 1 && word == "owed") {
            mark.giveBack = GiveBack::Owed;
        } else if (words.size() == 1 && word == "giveback") {
            mark.giveBack = GiveBack::InFlight;
        } else if (words.size() == 1 && word == "settled") {
            mark.giveBack = GiveBack::Settled;
        }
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
        do {
            markFd = ::open(QFile::encodeName(mark).constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
        } while (markFd < 0 && errno == EINTR);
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

void VekPdtServerRunLedger::adopt(const QString &iPath, const QVariantMap &iRecord)
{
    path = iPath;
    content = iRecord;
#ifdef Q_OS_UNIX
    // A folder that turned read-only keeps the mark from being opened for
    // writing: the ledger then notes nothing, and a give-back waits.
    do {
        markFd = ::open(QFile::encodeName(endMarkPath()).constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    } while (markFd < 0 && errno == EINTR);
#endif
}

bool VekPdtServerRunLedger::note(int iAt, int iRoom, const char *iText, bool iSync)
{
#ifdef Q_OS_UNIX
    // Blank to the end of its room: a shorter note overwrites a longer one whole.
    QByteArray text(iText);
    text.append('\n');
    if (markFd < 0 || text.size() > iRoom)
        return false;
    text = text.leftJustified(iRoom, ' ');
    text[iRoom - 1] = '\n';
    qint64 done = 0;
    while (done < text.size()) {
        const ssize_t written = ::pwrite(markFd, text.constData() + done, size_t(text.size() - done), off_t(iAt + done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return !iSync || ::fdatasync(markFd) == 0;
#else
    Q_UNUSED(iAt)
    Q_UNUSED(iRoom)
    Q_UNUSED(iText)
    Q_UNUSED(iSync)
    return false;
#endif
}

void VekPdtServerRunLedger::noteClaimCommitted()
{
    // Not synced: lost with the machine, the note leaves the commit
    // unknown, and such a request stays taken and named, never run twice.
    note(kClaimNoteAt, kNoteRoom, "claim", false);
}

bool VekPdtServerRunLedger::noteGiveBack(GiveBack iState)
{
    switch (iState) {
    case GiveBack::Owed:
        return note(kGiveBackNoteAt, kNoteRoom, "owed", false);
    case GiveBack::InFlight:
        return note(kGiveBackNoteAt, kNoteRoom, "giveback", true);
    case GiveBack::Settled:
        return note(kGiveBackNoteAt, kNoteRoom, "settled", true);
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
