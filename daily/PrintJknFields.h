#pragma once
// PrintJknFields<Rec>: where a record of print conditions keeps the fields
// the print object and print dialog bases handle: the condition name, the
// "only the slip shown" flag and the own-company name pair with its byte
// width. A record that names them otherwise specializes the template beside
// its declaration; a record without such a field gives nullptr for it.

#include <cstddef>
#include <type_traits>

template <class Rec> struct PrintJknFields {
    static constexpr auto name = &Rec::cJknNm;
    static constexpr auto current = &Rec::iGenzaiGamen;
    static constexpr auto ownUpper = &Rec::cJshNmU;
    static constexpr auto ownLower = &Rec::cJshNmD;
    static constexpr int ownWidth = 60;
};

namespace printjkn
{
template <auto Field> constexpr bool Has = !std::is_null_pointer_v<decltype(Field)>;

// The fields of a record that keeps only the condition name.
template <auto Name> struct NameOnly {
    static constexpr auto name = Name;
    static constexpr std::nullptr_t current = nullptr;
    static constexpr std::nullptr_t ownUpper = nullptr;
    static constexpr std::nullptr_t ownLower = nullptr;
    static constexpr int ownWidth = 0;
};
} // namespace printjkn
