/*
 * Keeps one process-wide list of named kernels and runs a kernel over a 3D grid of thread ids, one
 * after another on the calling thread. A kernel's index is its position in that list; entries are
 * appended or overwritten in place, so an index stays valid once given out. Buffers and textures
 * are bound per kernel index, while ints and floats are shared by all kernels of one shader
 * object. Set them before Dispatch, since the kernel receives the shader and looks its parameters
 * up by name.
 */
#include "platform/render/ComputeShader.h"

#include <deque>
#include <limits>
#include <stdexcept>

namespace platform {

namespace {
// Each component of groupSize is at least 1, as RegisterKernel checks. The function may be empty,
// and Dispatch then runs nothing.
struct KernelEntry {
    std::string name;
    ComputeShader::Kernel function;
    glm::ivec3 groupSize;
};
// Built on first use, so kernels can be registered during static initialization. Appending to a
// deque leaves references to its entries valid.
std::deque<KernelEntry>& Kernels() {
    static std::deque<KernelEntry> kernels;
    return kernels;
}
const KernelEntry& EntryOf(int kernel) {
    auto& all = Kernels();
    if (kernel < 0 || static_cast<size_t>(kernel) >= all.size())
        throw std::out_of_range("ComputeShader: no kernel with index " + std::to_string(kernel));
    return all[static_cast<size_t>(kernel)];
}
template <class Map>
auto Lookup(const Map& map, std::string_view name) -> typename Map::mapped_type {
    // The maps have no lookup by string_view, hence the temporary string.
    auto it = map.find(std::string(name));
    return it == map.end() ? typename Map::mapped_type{} : it->second;
}
} // namespace

void ComputeShader::RegisterKernel(std::string name, Kernel kernel, glm::ivec3 threadGroupSize) {
    if (glm::any(glm::lessThan(threadGroupSize, glm::ivec3(1))))
        throw std::invalid_argument("ComputeShader::RegisterKernel: thread group size of '" + name +
                                    "' below 1");
    for (KernelEntry& e : Kernels())
        if (e.name == name) {
            // Overwriting in place keeps the index that callers may already hold from FindKernel.
            e.function = std::move(kernel);
            e.groupSize = threadGroupSize;
            return;
        }
    Kernels().push_back({std::move(name), std::move(kernel), threadGroupSize});
}

bool ComputeShader::HasKernel(std::string_view name) const {
    for (const KernelEntry& e : Kernels())
        if (e.name == name) return true;
    return false;
}

int ComputeShader::FindKernel(std::string_view name) const {
    auto& all = Kernels();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].name == name) return static_cast<int>(i);
    throw std::out_of_range("ComputeShader::FindKernel: no kernel named '" + std::string(name) + "'");
}

void ComputeShader::GetKernelThreadGroupSizes(int kernel, unsigned& x, unsigned& y, unsigned& z) const {
    const glm::ivec3 g = EntryOf(kernel).groupSize;
    x = static_cast<unsigned>(g.x);
    y = static_cast<unsigned>(g.y);
    z = static_cast<unsigned>(g.z);
}

void ComputeShader::SetBuffer(int kernel, std::string_view name, ComputeBuffer* buffer) {
    // Called for its range check alone, so that a bad index throws before the map gains an entry
    // for it. The pointer is stored without taking ownership; the buffer must outlive the
    // dispatches that use it.
    EntryOf(kernel);
    buffers[kernel][std::string(name)] = buffer;
}

void ComputeShader::SetTexture(int kernel, std::string_view name, RenderTexture* texture) {
    EntryOf(kernel);
    textures[kernel][std::string(name)] = texture;
}

int ComputeShader::GetInt(std::string_view name) const {
    return Lookup(ints, name);
}
float ComputeShader::GetFloat(std::string_view name) const {
    return Lookup(floats, name);
}

ComputeBuffer* ComputeShader::GetBuffer(int kernel, std::string_view name) const {
    auto it = buffers.find(kernel);
    return it == buffers.end() ? nullptr : Lookup(it->second, name);
}

RenderTexture* ComputeShader::GetTexture(int kernel, std::string_view name) const {
    auto it = textures.find(kernel);
    return it == textures.end() ? nullptr : Lookup(it->second, name);
}

void ComputeShader::Dispatch(int kernel, int groupsX, int groupsY, int groupsZ) const {
    const KernelEntry& e = EntryOf(kernel);
    if (groupsX < 1 || groupsY < 1 || groupsZ < 1 || !e.function) return;
    // The 1LL makes the products 64-bit, so the limit test sees the true size instead of an
    // overflowed int. 3 groups of size 8 give 24 threads, with ids 0 to 23.
    const long long tx = 1LL * groupsX * e.groupSize.x, ty = 1LL * groupsY * e.groupSize.y,
                    tz = 1LL * groupsZ * e.groupSize.z;
    constexpr long long limit = std::numeric_limits<int>::max();
    if (tx > limit || ty > limit || tz > limit)
        throw std::out_of_range("ComputeShader::Dispatch: too many threads");
    const glm::ivec3 threads(static_cast<int>(tx), static_cast<int>(ty), static_cast<int>(tz));
    const Kernel function = e.function; // a kernel may register others while it runs
    for (int z = 0; z < threads.z; ++z)
        for (int y = 0; y < threads.y; ++y)
            for (int x = 0; x < threads.x; ++x)
                function(*this, kernel, {x, y, z});
}

} // namespace platform
