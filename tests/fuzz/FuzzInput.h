// A fuzzer's input read front to back as numbers; past its end every value is 0.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

namespace zorfuzz {

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool more() const { return m_at < m_size; }
    std::uint8_t u8() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::uint16_t u16() {
        // The high byte is read in a statement of its own because C++ leaves the order of the
        // operands of | open; bytes 0x12, 0x34 must always give 0x1234.
        const unsigned high = u8();
        return static_cast<std::uint16_t>(high << 8 | u8());
    }
    std::uint32_t u32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | u8();
        return value;
    }
    std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t i32() {
        const std::uint32_t bits = u32();
        // Avoids an out-of-range cast: values above INT_MAX are first lowered by 2^31, so
        // 0xFFFFFFFF becomes 0x7FFFFFFF + INT_MIN = -1, and 0x80000000 becomes INT_MIN itself.
        return bits <= 0x7FFFFFFFu ? static_cast<std::int32_t>(bits)
                                   : static_cast<std::int32_t>(bits - 0x80000000u) + INT_MIN;
    }
    bool flag() { return (u8() & 1) != 0; }
    // One of `count` choices.
    int pick(int count) { return u8() % count; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

} // namespace zorfuzz
