#pragma once

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {

// A structured buffer for compute kernels: `count` elements of `stride` bytes on the CPU.
class ComputeBuffer {
public:
    int count = 0;
    int stride = 0;
    std::vector<std::byte> data;

    // Throws std::invalid_argument for a negative count, a stride below 1 or a size too large.
    ComputeBuffer(int elementCount, int elementStride) : count(elementCount), stride(elementStride) {
        if (elementCount < 0 || elementStride < 1 ||
            static_cast<unsigned long long>(elementCount) * static_cast<unsigned long long>(elementStride) >
                (1ULL << 32))
            throw std::invalid_argument("ComputeBuffer: bad size " + std::to_string(elementCount) + " x " +
                                        std::to_string(elementStride));
        data.assign(static_cast<size_t>(elementCount) * static_cast<size_t>(elementStride), std::byte{0});
    }

    // Copies values from the start. Throws std::out_of_range when they do not fit.
    template <class T>
    void SetData(const std::vector<T>& values) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (values.size() * sizeof(T) > data.size())
            throw std::out_of_range("ComputeBuffer::SetData: " + std::to_string(values.size() * sizeof(T)) +
                                    " bytes into a buffer of " + std::to_string(data.size()));
        if (!values.empty()) std::memcpy(data.data(), values.data(), values.size() * sizeof(T));
    }
    // The whole buffer as values of T (as many as fit).
    template <class T>
    void GetData(std::vector<T>& values) const {
        static_assert(std::is_trivially_copyable_v<T>);
        values.resize(data.size() / sizeof(T));
        if (!values.empty()) std::memcpy(values.data(), data.data(), values.size() * sizeof(T));
    }
    // Element `index`, read as T. Throws std::out_of_range outside the buffer or when T exceeds the stride.
    template <class T>
    T Get(int index) const {
        static_assert(std::is_trivially_copyable_v<T>);
        if (index < 0 || index >= count || sizeof(T) > static_cast<size_t>(stride))
            throw std::out_of_range("ComputeBuffer::Get: element " + std::to_string(index) + " of " +
                                    std::to_string(count));
        T value;
        std::memcpy(&value, data.data() + static_cast<size_t>(index) * static_cast<size_t>(stride),
                    sizeof(T));
        return value;
    }
    void Release() {
        data.clear();
        data.shrink_to_fit();
        count = 0;
    }
};

} // namespace platform
