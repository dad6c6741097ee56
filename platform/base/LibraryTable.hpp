#pragma once
#include <optional>
#include <string_view>

#include <velk/base/Error.hpp>
#include <velk/base/SharedLibrary.hpp>

namespace velk::base {

// A typed table of a system library's entry points, read the first time a feature needs them. Hold one in a
// function-local static so the library is opened once per process; a failure is said on the console then and kept
// for every caller.
template <class Table>
class LibraryTable {
public:
    // bindAll(const SharedLibrary&, Table&, Error*) fills the table and says whether every entry point was found.
    template <class BindAll>
    LibraryTable(const char* soname, std::string_view feature, BindAll bindAll) {
        auto library = SharedLibrary::open(soname, feature, &error_);
        Table table;
        if (library && bindAll(*library, table, &error_)) table_ = table;
        else SharedLibrary::report(error_);
    }

    // None, with the reason, when the library could not be loaded.
    const Table* get(Error* error = nullptr) const {
        if (!table_ && error) *error = error_;
        return table_ ? &*table_ : nullptr;
    }

private:
    std::optional<Table> table_;
    Error error_;
};

}  // namespace velk::base
