#include "page_file.h"

#include <cstring>
#include <string_view>

#include "page_text.h"
#include "table_rows.h"

namespace {

static_assert(kPageBufferBytes >= TableRows::kLargestPiece,
              "an emptied buffer must always take the next rows");
static_assert(kPageBufferBytes >= kPagePrologue.size() && kPageBufferBytes >= kPageEpilogue.size(),
              "an emptied buffer must always take a fixed text");

// Static rather than from the heap, which would need operator new and the
// C++ runtime library (cmake/c_library_only.cmake says why the tool does
// without). Untouched, the pages of a static buffer cost nothing either.
char page_buffer[kPageBufferBytes];

// Collects the page in page_buffer and hands it to the file a buffer at a
// time.
class PageBuffer {
  public:
    explicit PageBuffer(PageFile& file) : file_(file) {}

    bool append(std::string_view text) {
        if (kPageBufferBytes - used_ < text.size() && !flush()) return false;
        std::memcpy(page_buffer + used_, text.data(), text.size());
        used_ += text.size();
        return true;
    }

    bool append_rows(TableRows& rows) {
        for (;;) {
            used_ += rows.fill(page_buffer + used_, kPageBufferBytes - used_);
            if (rows.done()) return true;
            if (!flush()) return false;
        }
    }

    bool flush() {
        const bool written = file_.write(page_buffer, used_);
        used_ = 0;
        return written;
    }

  private:
    PageFile& file_;
    std::size_t used_ = 0;
};

bool write_contents(PageFile& file, std::uint32_t first, std::uint32_t last) {
    PageBuffer page(file);
    TableRows rows(first, last);
    return page.append(kPagePrologue) && page.append_rows(rows) && page.append(kPageEpilogue) &&
           page.flush();
}

}  // namespace

PageOutcome write_page_to(PageFile& file, std::uint32_t first, std::uint32_t last) {
    const bool written = write_contents(file, first, last);
    const bool closed = file.close();
    return written && closed ? PageOutcome::written : PageOutcome::not_completely_written;
}
