#include "results/results_grid_store.h"

#include "common/format.h"
#include "common/utilitaires.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Widens [least, greatest] to [lo, hi]; a NaN bound (no number yet, or none in the part added) is
// left out.
inline void widen(double& least, double& greatest, double lo, double hi)
{
    if (std::isnan(least) || lo < least) {
        least = lo;
    }
    if (std::isnan(greatest) || hi > greatest) {
        greatest = hi;
    }
}

}  // namespace

// A thread that makes ready the pages of one block at a time, handed in by the writer of the rows. The
// kernel's writes are done there, not in the run's own thread, and their data is left as it is: a block
// being made ready may already be written.
class results_grid_store::block_preparer {
public:
    block_preparer() : thread_([this] { serve(); }) {}
    ~block_preparer()
    {
        {
            const std::lock_guard<std::mutex> lock(m_);
            ending_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    // Returns at once; a block handed in before and not yet begun is left to the writes' faults.
    void prepare(block* b)
    {
        {
            const std::lock_guard<std::mutex> lock(m_);
            next_ = b;
        }
        cv_.notify_all();
    }
    // Until no block is in hand, before blocks are given back.
    void finish()
    {
        std::unique_lock<std::mutex> lock(m_);
        next_ = nullptr;
        cv_.wait(lock, [this] { return !busy_; });
    }

private:
    void serve()
    {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            cv_.wait(lock, [this] { return ending_ || next_ != nullptr; });
            if (ending_) {
                return;
            }
            block* b = std::exchange(next_, nullptr);
            busy_ = true;
            lock.unlock();
            populate_block(b);
            lock.lock();
            busy_ = false;
            cv_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    block* next_ = nullptr;
    bool busy_ = false;
    bool ending_ = false;
    std::thread thread_;  // last: begun once the rest is formed
};


results_grid_store::results_grid_store()
{
    // Started with the grid, as the paint threads are with their window: started during a run, its
    // stack would be taken from the memory the run was counted in.
    try {
        preparer_ = std::make_unique<block_preparer>();
    } catch (const std::system_error&) {
        // No thread to be had: each block is made ready when it is opened.
    }
    std::fill(std::begin(first_unreadable_), std::end(first_unreadable_), std::numeric_limits<int32_t>::max());
}

results_grid_store::~results_grid_store() = default;

QString results_grid_store::text(int row, int col) const
{
    if (row < 0 || row >= written_rows() || col < 0 || col > value_columns) {
        return QString();
    }
    const block& b = *blocks_[static_cast<size_t>(row / block_rows)];
    const int32_t k = row % block_rows;
    if (col == 0) {
        return conv_jj_to_str(b.dates[k]);
    }
    const size_t cell = static_cast<size_t>(k) * value_columns + static_cast<size_t>(col - 1);
    const uint8_t id = b.cells[cell];
    if (id == empty_cell) {
        return QString();
    }
    // The text of the number read (of the value written when it reads as none).
    const double shown = (id & not_a_number) != 0 ? b.values[cell] : read_kept(id, b.values[cell]);
    QString t = format_number(shown, patterns_[id & ~not_a_number].pattern());
    // A value text is a short number; longer texts are cut to what a cell keeps.
    if (t.size() > 255) {
        t.truncate(255);
    }
    return t;
}

bool results_grid_store::is_grey(int row, int col) const
{
    return row >= 0 && row < written_rows() && col >= 1 && col <= value_columns &&
           blocks_[static_cast<size_t>(row / block_rows)]->eclipse[row % block_rows] != 0;
}

void results_grid_store::block_unmap::operator()(block* b) const
{
    b->~block();
    munmap(b, sizeof(block));
}

results_grid_store::block_ptr results_grid_store::map_block()
{
    // Straight from the system rather than from the heap, which would keep what is freed for itself.
    void* p = mmap(nullptr, sizeof(block), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block_ptr(p == MAP_FAILED ? nullptr : new (p) block);
}

void results_grid_store::populate_block(block* b)
{
#ifdef MADV_POPULATE_WRITE
    // A system without it (before Linux 5.14) leaves the pages to the faults of the first writes.
    madvise(b, sizeof(block), MADV_POPULATE_WRITE);
#else
    (void)b;
#endif
}

void results_grid_store::free_blocks()
{
    if (preparer_) {
        preparer_->finish();
    }
    handed_block_ = -1;
    reserved_rows_ = 0;
    std::vector<block_ptr>().swap(blocks_);
    std::vector<block_summary>().swap(block_sum_);
    open_ = nullptr;
    row_in_block_ = block_rows;
    rows_ = 0;
    std::fill(std::begin(first_unreadable_), std::end(first_unreadable_), std::numeric_limits<int32_t>::max());
}

void results_grid_store::clear()
{
    free_blocks();
    patterns_.clear();
    pattern_keys_.clear();
    std::fill(std::begin(keys_), std::end(keys_), column_key{});
}

uint8_t results_grid_store::pattern_id(const QString* pattern)
{
    // A pattern handed in where it was before and sharing the kept copy's characters (a catalogue's
    // patterns, row after row) is the same without comparing them.
    for (size_t k = 0; k < pattern_keys_.size(); ++k) {
        const QString& kept = patterns_[k].pattern();
        if (pattern_keys_[k] == pattern && kept.size() == pattern->size() &&
            (kept.constData() == pattern->constData() || kept == *pattern)) {
            return static_cast<uint8_t>(k);
        }
    }
    for (size_t k = 0; k < patterns_.size(); ++k) {
        if (patterns_[k].pattern() == *pattern) {
            pattern_keys_[k] = pattern;
            return static_cast<uint8_t>(k);
        }
    }
    // The windows show a handful of patterns; past 127 the last one is reused for the rest.
    if (patterns_.size() >= not_a_number) {
        patterns_.back() = shown_number_reader(*pattern);
        pattern_keys_.back() = pattern;
        return static_cast<uint8_t>(patterns_.size() - 1);
    }
    patterns_.emplace_back(*pattern);
    pattern_keys_.push_back(pattern);
    return static_cast<uint8_t>(patterns_.size() - 1);
}

void results_grid_store::append_row(double date_jj, bool eclipse, const shown_number* values)
{
    const shown_number* sources[value_columns];
    for (int c = 0; c < value_columns; ++c) {
        sources[c] = values != nullptr ? &values[c] : nullptr;
    }
    append_row_from(date_jj, eclipse, sources);
}

void results_grid_store::append_row_from(double date_jj, bool eclipse, const shown_number* const* sources)
{
    const int32_t row = rows_;
    if (row_in_block_ == block_rows) {
        open_block();
    }
    block& b = *open_;
    const int32_t k = row_in_block_;
    b.dates[k] = date_jj;
    b.eclipse[k] = eclipse ? 1 : 0;
    value_cell* const row_values = b.values + static_cast<size_t>(k) * value_columns;
    pattern_cell* const row_cells = b.cells + static_cast<size_t>(k) * value_columns;
    for (int c = 0; c < value_columns; ++c) {
        // A column's value mostly comes with the pattern of its row before, as a catalogue hands it in:
        // a plain pattern's value is kept as it is and read when asked.
        const shown_number* const n = sources[c];
        const column_key& key = keys_[c];
        if (n != nullptr && n->pattern == key.pattern && key.plain && n->pattern->constData() == key.chars &&
            n->pattern->size() == key.size && std::fabs(n->value) < 1e300) {
            row_values[c] = n->value;
            row_cells[c] = key.id;
        } else if (n == nullptr) {
            // A column without quantity: an empty cell, no number from its first row on.
            row_values[c] = std::numeric_limits<double>::quiet_NaN();
            row_cells[c] = empty_cell;
            first_unreadable_[c] = std::min(first_unreadable_[c], row);
        } else {
            write_cell(c, n, row, row_values[c], row_cells[c]);
        }
    }
    // The extremes of a stretch are taken once its last row is written, from its rows' cells.
    ++row_in_block_;
    if (k % stretch_rows == stretch_rows - 1) {
        close_stretch(block_sum_.size() - 1, k);
    }
    block_summary& e = block_sum_.back();
    if (eclipse) {
        if (e.runs > 0 && b.run_last[e.runs - 1] == k - 1) {
            b.run_last[e.runs - 1] = static_cast<run_cell>(k);
        } else {
            b.run_first[e.runs] = b.run_last[e.runs] = static_cast<run_cell>(k);
            ++e.runs;
        }
    }
    rows_ = row + 1;
}

void results_grid_store::write_cell(int c, const shown_number* n, int32_t row, value_cell& value, pattern_cell& cell)
{
    column_key& key = keys_[c];
    double kept = std::numeric_limits<double>::quiet_NaN();
    uint8_t id = empty_cell;
    bool readable_cell = false;
    if (n != nullptr && n->pattern != nullptr) {
        const bool same = n->pattern == key.pattern && n->pattern->constData() == key.chars &&
                          n->pattern->size() == key.size;
        // The last pattern, which a new one may replace, is looked up each time.
        if (same && key.id + 1 < not_a_number) {
            id = key.id;
        } else {
            id = pattern_id(n->pattern);
            // The kept copy's characters: a pattern changed where it was handed in no longer shares
            // them.
            const QString& kept_pattern = patterns_[id].pattern();
            key = {n->pattern, kept_pattern.constData(), kept_pattern.size(), id,
                   patterns_[id].plain() && id + 1 < not_a_number};
        }
        // The values whose rounding could pass the largest number, and those of the other patterns,
        // are read now.
        const shown_number_reader& reader = patterns_[id];
        if (key.plain && std::fabs(n->value) < 1e300) {
            kept = n->value;
            readable_cell = true;
        } else {
            const double shown = reader(n->value);
            readable_cell = std::isfinite(shown);
            if (std::isnan(shown)) {
                id |= not_a_number;
                kept = n->value;
            } else {
                kept = shown;
            }
        }
    }
    value = kept;
    cell = id;
    if (!readable_cell && first_unreadable_[c] > row) {
        first_unreadable_[c] = row;
    }
}

void results_grid_store::open_block()
{
    const size_t bi = static_cast<size_t>(rows_ / block_rows);
    if (bi == blocks_.size()) {
        // A new block, unless the run took them all before it started.
        block_ptr added = map_block();
        if (!added) {
            throw std::bad_alloc();
        }
        blocks_.push_back(std::move(added));
    }
    block_sum_.emplace_back();
    // The blocks the run fills have their pages made ready in one call rather than a fault each: the
    // first here, each next one by the preparer while this one is written.
    const auto filled = [this](size_t k) { return static_cast<int64_t>(k + 1) * block_rows <= reserved_rows_; };
    if (filled(bi) && handed_block_ != static_cast<int64_t>(bi)) {
        populate_block(blocks_[bi].get());
    }
    if (preparer_ && filled(bi + 1) && bi + 1 < blocks_.size()) {
        preparer_->prepare(blocks_[bi + 1].get());
        handed_block_ = static_cast<int64_t>(bi + 1);
    }
    open_ = blocks_[bi].get();
    row_in_block_ = 0;
}

void results_grid_store::close_stretch(size_t bi, int32_t last)
{
    block& b = *blocks_[bi];
    block_summary& e = block_sum_[bi];
    const int32_t first = last - stretch_rows + 1;
    const size_t s = static_cast<size_t>(last / stretch_rows) * value_columns;
    // Per column, the least and greatest numbers kept (a NaN, kept for no number, is passed over) and
    // whether a row's pattern differs from the first row's, row after row as the cells lie.
    const value_cell* v = b.values + static_cast<size_t>(first) * value_columns;
    const pattern_cell* id = b.cells + static_cast<size_t>(first) * value_columns;
    // Two columns at a time; the cells of a row as one word, compared with the first row's.
    static_assert(value_columns % 2 == 0 && value_columns <= 8, "columns taken in pairs, cells in a word");
    using pair = double __attribute__((vector_size(16)));
    constexpr double inf = std::numeric_limits<double>::infinity();
    pair lo[value_columns / 2];
    pair hi[value_columns / 2];
    for (int j = 0; j < value_columns / 2; ++j) {
        lo[j] = pair{inf, inf};
        hi[j] = pair{-inf, -inf};
    }
    uint64_t first_cells = 0;
    std::memcpy(&first_cells, id, value_columns);
    uint64_t differs_all = 0;
    for (int32_t r = 0; r < stretch_rows; ++r) {
        const value_cell* row_v = v + static_cast<size_t>(r) * value_columns;
        for (int j = 0; j < value_columns / 2; ++j) {
            pair x;
            std::memcpy(&x, row_v + 2 * j, sizeof(x));
            lo[j] = x < lo[j] ? x : lo[j];
            hi[j] = x > hi[j] ? x : hi[j];
        }
        uint64_t cells = 0;
        std::memcpy(&cells, id + static_cast<size_t>(r) * value_columns, value_columns);
        differs_all |= cells ^ first_cells;
    }
    uint8_t differs[sizeof(differs_all)];
    std::memcpy(differs, &differs_all, sizeof(differs));
    for (int c = 0; c < value_columns; ++c) {
        double& least = b.least[s + static_cast<size_t>(c)];
        double& greatest = b.greatest[s + static_cast<size_t>(c)];
        if (differs[c] != 0 || (id[c] & not_a_number) != 0) {
            // Cells of other patterns, or numbers that are no reading, read one by one.
            part_extremes(b, c + 1, first, last, least, greatest);
        } else {
            // One pattern through the stretch, every cell a number: the pattern's reading never
            // decreases as the value grows.
            least = read_kept(id[c], lo[c / 2][c % 2]);
            greatest = read_kept(id[c], hi[c / 2][c % 2]);
        }
        // The block's extremes take each stretch's: they are read only once the block is whole.
        if (first == 0) {
            e.least[c] = least;
            e.greatest[c] = greatest;
        } else {
            widen(e.least[c], e.greatest[c], least, greatest);
        }
    }
}

bool results_grid_store::readable(int col, int32_t last) const
{
    return col >= 1 && col <= value_columns && last >= 0 && last < rows_ && first_unreadable_[col - 1] > last;
}

void results_grid_store::block_range_extremes(size_t b, int c, int32_t from, int32_t to, double& least,
                                              double& greatest) const
{
    const block& blk = *blocks_[b];
    least = greatest = std::numeric_limits<double>::quiet_NaN();
    for (int32_t k = from; k <= to;) {
        const int32_t stretch_end = (k / stretch_rows + 1) * stretch_rows - 1;
        if (k % stretch_rows == 0 && stretch_end <= to) {
            const size_t s = static_cast<size_t>(k / stretch_rows) * value_columns + static_cast<size_t>(c - 1);
            widen(least, greatest, blk.least[s], blk.greatest[s]);
            k = stretch_end + 1;
        } else {
            const int32_t part_end = std::min(stretch_end, to);
            double lo = 0.0;
            double hi = 0.0;
            part_extremes(blk, c, k, part_end, lo, hi);
            widen(least, greatest, lo, hi);
            k = part_end + 1;
        }
    }
}

void results_grid_store::part_extremes(const block& blk, int c, int32_t from, int32_t to, double& least,
                                       double& greatest) const
{
    const auto cell_of = [c](int32_t k) { return static_cast<size_t>(k) * value_columns + static_cast<size_t>(c - 1); };
    const uint8_t id = blk.cells[cell_of(from)];
    if ((id & not_a_number) == 0) {
        // Rows of one pattern: the readings of the least and greatest numbers kept.
        double lo = blk.values[cell_of(from)];
        double hi = lo;
        int32_t k = from + 1;
        for (; k <= to && blk.cells[cell_of(k)] == id; ++k) {
            lo = std::min(lo, blk.values[cell_of(k)]);
            hi = std::max(hi, blk.values[cell_of(k)]);
        }
        if (k > to) {
            least = read_kept(id, lo);
            greatest = read_kept(id, hi);
            return;
        }
    }
    least = greatest = std::numeric_limits<double>::quiet_NaN();
    for (int32_t k = from; k <= to; ++k) {
        const uint8_t kid = blk.cells[cell_of(k)];
        if ((kid & not_a_number) == 0) {
            const double v = read_kept(kid, blk.values[cell_of(k)]);
            widen(least, greatest, v, v);
        }
    }
}

void results_grid_store::extremes(int col, int32_t from, int32_t to, double& least, double& greatest) const
{
    least = greatest = std::numeric_limits<double>::quiet_NaN();
    if (col < 1 || col > value_columns || from < 0 || to < from || to >= rows_) {
        return;
    }
    for (int32_t b = from / block_rows; b <= to / block_rows; ++b) {
        const int32_t lo = std::max(from, b * block_rows) - b * block_rows;
        const int32_t hi = std::min(to, b * block_rows + block_rows - 1) - b * block_rows;
        double l = 0.0;
        double g = 0.0;
        if (lo == 0 && hi == block_rows - 1) {
            l = block_sum_[static_cast<size_t>(b)].least[col - 1];
            g = block_sum_[static_cast<size_t>(b)].greatest[col - 1];
        } else {
            block_range_extremes(static_cast<size_t>(b), col, lo, hi, l, g);
        }
        widen(least, greatest, l, g);
    }
}

std::vector<std::pair<int32_t, int32_t>> results_grid_store::eclipse_runs(int32_t from, int32_t to) const
{
    std::vector<std::pair<int32_t, int32_t>> runs;
    from = std::max(from, 0);
    to = std::min(to, rows_ - 1);
    for (int32_t b = from / block_rows; from <= to && b <= to / block_rows; ++b) {
        const block& blk = *blocks_[static_cast<size_t>(b)];
        const int32_t base = b * block_rows;
        const int32_t n = block_sum_[static_cast<size_t>(b)].runs;
        // The block's first run that ends at `from` or later.
        int32_t i = static_cast<int32_t>(
            std::lower_bound(blk.run_last, blk.run_last + n, from - base,
                             [](run_cell last, int32_t r) { return static_cast<int32_t>(last) < r; }) -
            blk.run_last);
        for (; i < n && base + blk.run_first[i] <= to; ++i) {
            const int32_t first = base + blk.run_first[i];
            const int32_t last = std::min(base + static_cast<int32_t>(blk.run_last[i]), to);
            if (!runs.empty() && runs.back().second == first - 1) {
                runs.back().second = last;  // the run goes on from the block before
            } else {
                runs.emplace_back(std::max(first, from), last);
            }
        }
    }
    return runs;
}

void results_grid_store::clear_column(int col)
{
    if (col < 1 || col > value_columns || written_rows() == 0) {
        return;
    }
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (int32_t row = 0; row < rows_; ++row) {
        block& b = *blocks_[static_cast<size_t>(row / block_rows)];
        const int32_t k = row % block_rows;
        const size_t cell = static_cast<size_t>(k) * value_columns + static_cast<size_t>(col - 1);
        b.cells[cell] = empty_cell;
        b.values[cell] = none;
        if (k % stretch_rows == 0) {
            const size_t s = static_cast<size_t>(k / stretch_rows) * value_columns + static_cast<size_t>(col - 1);
            b.least[s] = b.greatest[s] = none;
        }
    }
    for (block_summary& e : block_sum_) {
        e.least[col - 1] = e.greatest[col - 1] = none;
    }
    first_unreadable_[col - 1] = 0;
}

bool results_grid_store::reserve_rows(int64_t rows)
{
    if (rows <= 0) {
        return true;
    }
    const auto n = static_cast<size_t>(std::min(rows, max_rows));
    const size_t needed = (n + block_rows - 1) / block_rows;
    try {
        blocks_.reserve(needed);
        block_sum_.reserve(needed);
        while (blocks_.size() < needed) {
            // Left unwritten: the memory is the system's until the rows are written.
            block_ptr added = map_block();
            if (!added) {
                throw std::bad_alloc();
            }
            blocks_.push_back(std::move(added));
        }
        reserved_rows_ = static_cast<int64_t>(n);
    } catch (const std::bad_alloc&) {
        // Whatever was had is given back: the run does not start.
        free_blocks();
        return false;
    }
    return true;
}

results_memory_back results_grid_store::held_memory() const
{
    results_memory_back back;
    const auto page = static_cast<size_t>(std::max(sysconf(_SC_PAGESIZE), 1L));
    std::vector<unsigned char> in_use((sizeof(block) + page - 1) / page);
    for (const block_ptr& b : blocks_) {
        back.mapped += sizeof(block);
        // A page never written is not in use: the system gives nothing back for it.
        if (mincore(b.get(), sizeof(block), in_use.data()) == 0) {
            const auto pages = static_cast<size_t>(std::count_if(in_use.begin(), in_use.end(),
                                                                 [](unsigned char v) { return (v & 1) != 0; }));
            back.resident += std::min(pages * page, sizeof(block));
        }
    }
    // The rows written give back what the memory check counted for them, row_bytes each, as a run of
    // the same span is counted again: a row's share of its block's eclipse runs is counted whole but
    // written only where a run begins (a row writes about 64.7 bytes of its 66 at one eclipse an
    // orbit), and the blocks are mapped whole, so this never passes what they map.
    back.resident = std::max<uint64_t>(back.resident, std::min<uint64_t>(static_cast<uint64_t>(rows_) * row_bytes,
                                                                         back.mapped));
    return back;
}
