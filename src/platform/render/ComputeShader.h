#pragma once

#include "platform/assets/DataAsset.h"

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

class ComputeBuffer;
class RenderTexture;

// Compute work on the CPU. Kernels are C++ functions registered process-wide by kernel name; a
// ComputeShader (a data asset, so content can refer to one) holds the parameters and bindings of
// its dispatches and runs the kernel once per thread, like a GPU would.
class ComputeShader : public DataAsset {
public:
    // Called once per thread id; a kernel checks its own bounds, as GPU kernels do.
    using Kernel = std::function<void(const ComputeShader& shader, int kernel, glm::ivec3 threadId)>;

    // Registering a name again replaces its function. Throws std::invalid_argument for a thread
    // group size below 1.
    static void RegisterKernel(std::string name, Kernel kernel, glm::ivec3 threadGroupSize = {8, 8, 1});

    bool HasKernel(std::string_view name) const;
    // Throws std::out_of_range for an unregistered name.
    int FindKernel(std::string_view name) const;
    void GetKernelThreadGroupSizes(int kernel, unsigned& x, unsigned& y, unsigned& z) const;

    void SetInt(std::string_view name, int value) { ints[std::string(name)] = value; }
    void SetFloat(std::string_view name, float value) { floats[std::string(name)] = value; }
    void SetBuffer(int kernel, std::string_view name, ComputeBuffer* buffer);
    void SetTexture(int kernel, std::string_view name, RenderTexture* texture);

    // Unset values are 0 or none.
    int GetInt(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    ComputeBuffer* GetBuffer(int kernel, std::string_view name) const;
    RenderTexture* GetTexture(int kernel, std::string_view name) const;

    // Runs groups x thread group size threads along each axis; no threads when a count is below 1.
    void Dispatch(int kernel, int groupsX, int groupsY, int groupsZ) const;

private:
    std::unordered_map<std::string, int> ints;
    std::unordered_map<std::string, float> floats;
    std::unordered_map<int, std::unordered_map<std::string, ComputeBuffer*>> buffers;
    std::unordered_map<int, std::unordered_map<std::string, RenderTexture*>> textures;
};

} // namespace platform
