/*
 * Resolves the turbojpeg entry points from the shared library on the first call and returns the
 * same table afterwards.
 */
#include <velk/gfx/detail/TurboJPEGLibrary.hpp>

#include <velk/base/LibraryTable.hpp>

namespace velk::gfx::detail {

const TurboJPEGLibrary* TurboJPEGLibrary::shared(base::Error* error) {
    // A function-local static, so the library is loaded and bound once; the && chain stops at the
    // first symbol that fails to bind, and e then holds the reason.
    static const base::LibraryTable<TurboJPEGLibrary> table(
        VELK_TURBOJPEG_SONAME, "Reading and writing JPEG images",
        [](const base::SharedLibrary& library, TurboJPEGLibrary& turbo, base::Error* e) {
            return library.bind(turbo.initCompress, "tjInitCompress", e) &&
                   library.bind(turbo.initDecompress, "tjInitDecompress", e) &&
                   library.bind(turbo.destroy, "tjDestroy", e) && library.bind(turbo.compress, "tjCompress2", e) &&
                   library.bind(turbo.decompressHeader, "tjDecompressHeader3", e) &&
                   library.bind(turbo.decompress, "tjDecompress2", e) && library.bind(turbo.free, "tjFree", e);
        });
    return table.get(error);
}

}  // namespace velk::gfx::detail
