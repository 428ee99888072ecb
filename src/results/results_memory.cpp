#include "results/results_memory.h"


#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Contents of a small file of /proc or /sys (at most 64 KiB of it); empty when it cannot be read.
// These report no size, so they are read up to their end.
QByteArray system_text(const char* path)
{
    QFile f(QString::fromLatin1(path));
    return f.open(QIODevice::ReadOnly) ? f.read(64 * 1024) : QByteArray();
}

// [bytes] The value of the line "label:   N kB" of /proc/meminfo's text.
bool meminfo_value(const QByteArray& text, const QByteArray& label, uint64_t& bytes)
{
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith(label + ':')) {
            QByteArray field = line.mid(label.size() + 1).trimmed();
            if (field.endsWith("kB")) {
                field.chop(2);
            }
            bool ok = false;
            bytes = field.trimmed().toULongLong(&ok) * 1024;
            return ok;
        }
    }
    return false;
}

// [bytes] The value of the line "label N" of a control group's memory.stat text; false when absent.
bool group_stat(const QByteArray& text, const QByteArray& label, uint64_t& bytes)
{
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith(label + ' ')) {
            bool ok = false;
            bytes = line.mid(label.size() + 1).trimmed().toULongLong(&ok);
            return ok;
        }
    }
    return false;
}

// [bytes] The most a group's usage counter holds beyond its pages in use: each processor charges a
// group ahead of its use, up to the kernel's charge batch of 64 pages, plus a part of a page of its
// reserve for kernel objects (2 Mo on 8 processors with 4 KiB pages).
uint64_t group_charge_reserves()
{
    const long cpus = std::max(sysconf(_SC_NPROCESSORS_CONF), 1L);
    const long page = std::max(sysconf(_SC_PAGESIZE), 1L);
    return static_cast<uint64_t>(cpus) * 65 * static_cast<uint64_t>(page);
}

// [bytes] What a control group uses, as its limit counts it. Its usage counter (memory.current,
// memory.usage_in_bytes) also holds the charge each processor has taken ahead for the group and not
// used yet, which comes and goes by up to group_charge_reserves() as the program's threads move from
// one processor to another (more so on a loaded machine) and which the system takes back before it
// refuses the group a page. The group's statistics count only the pages in use: the unified
// hierarchy's anon, file, kernel (before it existed, its parts) and sock; the older memory
// controller's total_rss and total_cache plus its kernel memory counter. What they give is held
// between the counter less the reserves and the counter, so that a statistic missing or late on some
// system moves the room by no more than the reserves.
uint64_t group_usage(const QByteArray& base, bool unified, uint64_t counter)
{
    const QByteArray stat = system_text((base + "/memory.stat").constData());
    uint64_t in_use = 0;
    bool ok = !stat.isEmpty();
    const auto add = [&](const QByteArray& label) {
        uint64_t v = 0;
        ok = ok && group_stat(stat, label, v);
        in_use += v;
    };
    if (unified) {
        add("anon");
        add("file");
        add("sock");
        uint64_t kernel = 0;
        if (group_stat(stat, "kernel", kernel)) {
            in_use += kernel;
        } else {
            for (const char* part : {"kernel_stack", "pagetables", "sec_pagetables", "percpu", "slab", "vmalloc"}) {
                uint64_t v = 0;
                if (group_stat(stat, part, v)) {
                    in_use += v;
                }
            }
        }
    } else {
        add("total_rss");
        add("total_cache");
        bool ok_kernel = false;
        in_use += system_text((base + "/memory.kmem.usage_in_bytes").constData()).trimmed().toULongLong(&ok_kernel);
        ok = ok && ok_kernel;
    }
    if (!ok) {
        return counter;
    }
    const uint64_t reserves = group_charge_reserves();
    return std::clamp(in_use, counter > reserves ? counter - reserves : 0, counter);
}

// [bytes] Room left under the memory limit of the process's control group and of each group above
// it, in the unified hierarchy (memory.max, memory.current) or the older memory controller
// (memory.limit_in_bytes, memory.usage_in_bytes), each group's use counted by group_usage; no limit
// gives UINT64_MAX.
uint64_t cgroup_room()
{
    const struct {
        bool unified;       // the unified hierarchy (line "0::path"), else the memory controller's
        QByteArray root;    // where the hierarchy is mounted
        QByteArray limit;
        QByteArray usage;
    } kinds[] = {
        {true, "/sys/fs/cgroup", "memory.max", "memory.current"},
        {false, "/sys/fs/cgroup/memory", "memory.limit_in_bytes", "memory.usage_in_bytes"},
    };
    uint64_t room = UINT64_MAX;
    const QList<QByteArray> lines = system_text("/proc/self/cgroup").split('\n');
    for (const auto& k : kinds) {
        // Lines "id:controllers:path".
        QByteArray group;
        for (const QByteArray& line : lines) {
            const qsizetype c1 = line.indexOf(':');
            const qsizetype c2 = c1 < 0 ? -1 : line.indexOf(':', c1 + 1);
            if (c2 < 0) {
                continue;
            }
            const QByteArray controllers = line.mid(c1 + 1, c2 - c1 - 1);
            const bool match = k.unified ? (line.left(c1) == "0" && controllers.isEmpty())
                                         : controllers.split(',').contains("memory");
            if (match) {
                group = line.mid(c2 + 1).trimmed();
            }
        }
        if (group.isEmpty()) {
            continue;
        }
        // The group's own folder and those above it (a folder not seen from here is skipped).
        for (int depth = 0; depth < 64; ++depth) {
            const QByteArray base = k.root + (group == "/" ? QByteArray() : group);
            bool ok_limit = false;
            bool ok_usage = false;
            const qulonglong limit = system_text((base + '/' + k.limit).constData()).trimmed().toULongLong(&ok_limit);
            const qulonglong counter = system_text((base + '/' + k.usage).constData()).trimmed().toULongLong(&ok_usage);
            if (ok_limit && ok_usage) {
                const uint64_t usage = group_usage(base, k.unified, counter);
                room = std::min<uint64_t>(room, limit > usage ? limit - usage : 0);
            }
            if (group == "/") {
                break;
            }
            const qsizetype slash = group.lastIndexOf('/');
            group = slash <= 0 ? QByteArray("/") : group.left(slash);
        }
    }
    return room;
}

QString whole_text(uint64_t n)
{
    return QString::number(static_cast<qulonglong>(n));
}

}  // namespace

uint64_t results_memory_room(const results_memory_back& back)
{
    // Room under a limit with what is given back as it counts: saturated rather than wrapped.
    const auto plus = [](uint64_t room, uint64_t more) { return room > UINT64_MAX - more ? UINT64_MAX : room + more; };
    uint64_t room = UINT64_MAX;
    // What the system can give without swapping.
    uint64_t available = 0;
    if (meminfo_value(system_text("/proc/meminfo"), "MemAvailable", available)) {
        room = std::min(room, plus(available, back.resident));
    } else {
        const long pages = sysconf(_SC_AVPHYS_PAGES);
        const long page = sysconf(_SC_PAGESIZE);
        if (pages > 0 && page > 0) {
            room = std::min(room, plus(static_cast<uint64_t>(pages) * static_cast<uint64_t>(page), back.resident));
        }
    }
    // The process's own limits, against its address space and its data now (pages of /proc/self/statm:
    // size first, data sixth); both count a mapping whole, written or not.
    const QList<QByteArray> statm = system_text("/proc/self/statm").simplified().split(' ');
    const uint64_t page = static_cast<uint64_t>(std::max(sysconf(_SC_PAGESIZE), 1L));
    const struct {
        int resource;
        int statm_field;
    } limits[] = {{RLIMIT_AS, 0}, {RLIMIT_DATA, 5}};
    for (const auto& l : limits) {
        rlimit lim{};
        if (getrlimit(l.resource, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) {
            continue;
        }
        const uint64_t used = statm.size() > l.statm_field ? statm[l.statm_field].toULongLong() * page : 0;
        room = std::min<uint64_t>(room, plus(lim.rlim_cur > used ? lim.rlim_cur - used : 0, back.mapped));
    }
    // A control group counts the pages in use.
    return std::min(room, plus(cgroup_room(), back.resident));
}

uint64_t results_usable_memory(uint64_t room)
{
    return room / 4 * 3;
}

QString results_memory_text(int64_t rows, uint64_t row_bytes, uint64_t usable)
{
    constexpr uint64_t mo = 1024 * 1024;  // [bytes] one Mo
    const uint64_t needed = static_cast<uint64_t>(std::max<int64_t>(rows, 0)) * row_bytes;
    return QStringLiteral("Calcul impossible : %1 lignes demandent %2 Mo de mémoire, %3 Mo disponibles.")
        .arg(whole_text(static_cast<uint64_t>(std::max<int64_t>(rows, 0))), whole_text((needed + mo - 1) / mo),
             whole_text(usable / mo));
}

QString results_run_fit_fault(int64_t rows, uint64_t row_bytes, uint64_t room, int64_t max_rows)
{
    if (rows <= 0) {
        return QString();
    }
    const uint64_t usable = results_usable_memory(room);
    // The product cannot overflow: at most 4e9 rows of a few hundred bytes.
    if (static_cast<uint64_t>(rows) * row_bytes > usable) {
        return results_memory_text(rows, row_bytes, usable);
    }
    if (rows > max_rows) {
        return QStringLiteral("Calcul impossible : %1 lignes, le tableau en tient au plus %2.")
            .arg(whole_text(static_cast<uint64_t>(rows)), whole_text(static_cast<uint64_t>(max_rows)));
    }
    return QString();
}

