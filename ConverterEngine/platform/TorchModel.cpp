// The engine's only translation unit that includes libtorch (the stand-in model builder in
// testsupport/, which is not shipped, is the other).
#include "platform/TorchModel.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include <dlfcn.h>

#include <torch/csrc/jit/runtime/graph_executor.h>
#include <torch/script.h>

#include "core/Log.h"
#include "models/ModelDescription.h"
#include "platform/MachineLoad.h"

namespace ce::TorchModel {

namespace {

// Maps a libtorch scalar type to the engine's element type. Any other type, such as bfloat16 or
// int16, gives nullopt, and toArray converts those tensors to float32.
std::optional<ElementType> elementTypeOf(at::ScalarType type) {
    switch (type) {
        case at::kHalf: return ElementType::float16;
        case at::kFloat: return ElementType::float32;
        case at::kDouble: return ElementType::float64;
        case at::kInt: return ElementType::int32;
        case at::kLong: return ElementType::int64;
        case at::kByte: return ElementType::uint8;
        case at::kBool: return ElementType::boolean;
        default: return std::nullopt;
    }
}

// The inverse of elementTypeOf over the seven element types, so a round trip keeps the type.
at::ScalarType scalarTypeOf(ElementType type) {
    switch (type) {
        case ElementType::float16: return at::kHalf;
        case ElementType::float32: return at::kFloat;
        case ElementType::float64: return at::kDouble;
        case ElementType::int32: return at::kInt;
        case ElementType::int64: return at::kLong;
        case ElementType::uint8: return at::kByte;
        case ElementType::boolean: return at::kBool;
    }
    // Reached only for a value outside the listed enumerators; such a value is read as float32.
    return at::kFloat;
}

// Picks the BLAS library from the process's memory map, where each mapped file's path starts at
// the line's first '/'. A path containing "openblas" wins at once. Otherwise the first path
// containing "libblas" is used, and "unknown" is returned when neither is mapped.
std::string findBlasLibrary() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    std::string fallback;
    while (std::getline(maps, line)) {
        const auto slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::string path = line.substr(slash);
        if (path.find("openblas") != std::string::npos) return path;
        if (fallback.empty() && path.find("libblas") != std::string::npos) fallback = path;
    }
    return fallback.empty() ? "unknown" : fallback;
}

// Process-wide libtorch setup. The function-local static runs the lambda exactly once, even with
// concurrent callers, so every public entry point can call this first without cost.
const RuntimeInfo& configure() {
    static const RuntimeInfo info = [] {
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        RuntimeInfo result;
        // Half the reported cores, at least one: 8 cores give 4 threads, and 1 core (or an unknown
        // count, reported as 0) gives 1.
        result.threads = std::max(1, cores / 2);
        // Not at::set_num_threads: libtorch repeats it on the first operation of every new
        // thread, and each time it replaces its pthreadpool with a new one whose workers
        // spin for some milliseconds as they start (conversions run on short-lived
        // threads: a quarter of the CPU went there). The OpenMP thread count is set for
        // the calling thread before each run instead (intraOpThreads below).
        // OpenBLAS keeps a thread pool of its own, as large as the machine unless told.
        using SetThreads = void (*)(int);
        // Looked up by symbol rather than linked, so nothing is set when no OpenBLAS is loaded.
        if (auto setBlasThreads = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "openblas_set_num_threads"))) {
            setBlasThreads(result.threads);
        }
        // The legacy executor optimises once per argument kind; the profiling executor
        // would re-optimise for every new input shape (the table decoder's cache grows).
        torch::jit::getExecutorMode() = false;
        torch::jit::getProfilingMode() = false;
        // Done after the executor settings so the log entry reports the finished configuration.
        result.blasLibrary = findBlasLibrary();
        Log::info(Log::Category::engine,
                  {"libtorch uses BLAS ", result.blasLibrary, " with ", result.threads, " threads"});
        return result;
    }();
    return info;
}

// Sets the OpenMP thread count of the calling thread (a per-thread setting) to the
// intra-op thread count, fewer when other programs keep the machine busy; libgomp is
// loaded with libtorch.
void intraOpThreads() {
    using SetThreads = void (*)(int);
    // Resolved once per process; without libgomp, threads are left as libtorch has them.
    static const auto setThreads = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
    if (!setThreads) return;
    // Built once: the machine's cores and the configured ceiling are fixed for the process.
    static const MachineLoad::Options options = [] {
        MachineLoad::Options result;
        result.cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
        result.maxThreads = configure().threads;
        return result;
    }();
    setThreads(MachineLoad::threadsNow(options));
}

// libtorch errors carry a backtrace in what(), so for those only the message without it goes into
// error texts.
std::string errorText(const std::exception& error) {
    if (auto* c10Error = dynamic_cast<const c10::Error*>(&error)) return c10Error->what_without_backtrace();
    return error.what();
}

// Wraps a result tensor without copying it. data points into the tensor's storage, and owner holds
// the tensor so that pointer stays valid as long as the array does. The strides are kept as the
// tensor has them, so a non-contiguous result is described as it is.
MultiArray toArray(at::Tensor tensor) {
    if (!tensor.device().is_cpu()) tensor = tensor.cpu();
    auto type = elementTypeOf(tensor.scalar_type());
    if (!type) {
        tensor = tensor.to(at::kFloat);
        type = ElementType::float32;
    }
    MultiArray array;
    array.type = *type;
    array.shape = tensor.sizes().vec();
    array.strides = tensor.strides().vec();
    array.data = tensor.data_ptr();
    array.owner = std::make_shared<at::Tensor>(std::move(tensor));
    return array;
}

// Builds a tensor over the array's memory in place. When the strides do not match the rank, the
// array is read as row-major: shape [2,3] gives strides [3,1]. A null data pointer is accepted
// only for an empty array.
at::Tensor toTensor(const MultiArray& array) {
    std::vector<std::int64_t> strides = array.strides;
    if (strides.size() != array.shape.size()) strides = MultiArray::rowMajorStrides(array.shape);
    if (array.data == nullptr && array.count() > 0) throw std::invalid_argument("an input array has no data");
    // The tensor reads the array's memory in place and keeps its owner alive.
    std::shared_ptr<const void> owner = array.owner;
    return torch::from_blob(
        const_cast<void*>(array.data), array.shape, strides, [owner](void*) {},
        torch::TensorOptions().dtype(scalarTypeOf(array.type)));
}

// A loaded TorchScript module behind the engine's Model interface. Inputs are passed positionally
// in the order of forward()'s parameters, and results are named from the declared outputs.
class TorchScriptModel final : public Model {
public:
    TorchScriptModel(std::string name, torch::jit::Module module, ModelDescription description,
                     ComputeUnits computeUnits)
        : name_(std::move(name)),
          module_(std::move(module)),
          description_(std::move(description)),
          computeUnits_(computeUnits) {
        // Argument 0 of a method's schema is the module itself (self), so the names start at 1.
        const auto& arguments = module_.get_method("forward").function().getSchema().arguments();
        for (std::size_t k = 1; k < arguments.size(); ++k) argumentNames_.push_back(arguments[k].name());
    }

    const std::string& name() const override { return name_; }
    const std::vector<FeatureDescription>& inputs() const override { return description_.inputs; }
    const std::vector<FeatureDescription>& outputs() const override { return description_.outputs; }
    const std::map<std::string, std::string, std::less<>>& metadata() const override {
        return description_.metadata;
    }
    ComputeUnits computeUnits() const override { return computeUnits_; }

    // Every forward() parameter must be among the inputs; extra inputs are ignored. Each one is
    // checked against its declaration before a tensor is made of it.
    FeatureValues predict(const FeatureValues& inputs) const override {
        try {
            std::vector<torch::jit::IValue> arguments;
            for (const std::string& argument : argumentNames_) {
                auto it = inputs.find(argument);
                if (it == inputs.end()) throw ModelRuntimeError(name_ + ": missing input \"" + argument + "\"");
                checkInput(argument, it->second);
                arguments.emplace_back(toTensor(it->second));
            }
            // The guard lasts until the end of the try block, so it covers forward() and the
            // conversion of its results.
            c10::InferenceMode inferenceMode;
            // Set on every prediction because the setting is per thread and the load may have
            // changed.
            intraOpThreads();
            return collect(module_.forward(std::move(arguments)));
        } catch (const ModelRuntimeError&) {
            throw;
        } catch (const std::exception& error) {
            throw ModelRuntimeError(name_ + ": prediction failed: " + errorText(error));
        }
    }

private:
    // An input must have the declared element type, rank and fixed dimensions.
    void checkInput(const std::string& argument, const MultiArray& array) const {
        // An argument without a declaration is not checked.
        const FeatureDescription* declared = input(argument);
        if (!declared) return;
        bool fits = array.type == declared->type && array.shape.size() == declared->shape.size();
        for (std::size_t k = 0; fits && k < array.shape.size(); ++k) {
            // A negative declared dimension accepts any size. Declared [1,3,-1,-1] fits
            // [1,3,224,320] but not [1,1,224,320]. A negative actual size never fits.
            fits = array.shape[k] >= 0 && (declared->shape[k] < 0 || declared->shape[k] == array.shape[k]);
        }
        if (!fits) {
            throw ModelRuntimeError(name_ + ": input \"" + argument + "\" does not have the declared type and shape");
        }
    }

    // Position k of a positional result takes the k-th declared output's name.
    const std::string& outputName(std::size_t position) const {
        if (position >= description_.outputs.size()) {
            throw ModelRuntimeError(name_ + ": the model returns more outputs than metadata.json declares");
        }
        return description_.outputs[position].name;
    }

    // A single tensor becomes the first declared output. Tuple and list elements are named by
    // position, and dictionary entries by their string keys. Declared outputs the module does not
    // return are simply absent from the result.
    FeatureValues collect(const torch::jit::IValue& result) const {
        FeatureValues outputs;
        auto put = [&](const std::string& key, const torch::jit::IValue& value) {
            if (!value.isTensor()) throw ModelRuntimeError(name_ + ": output \"" + key + "\" is not a tensor");
            outputs.insert_or_assign(key, toArray(value.toTensor()));
        };
        if (result.isTensor()) {
            put(outputName(0), result);
        } else if (result.isTuple()) {
            const auto& elements = result.toTupleRef().elements();
            for (std::size_t k = 0; k < elements.size(); ++k) put(outputName(k), elements[k]);
        } else if (result.isList()) {
            const auto list = result.toList();
            for (std::size_t k = 0; k < list.size(); ++k) put(outputName(k), list.get(k));
        } else if (result.isGenericDict()) {
            for (const auto& item : result.toGenericDict()) {
                if (!item.key().isString()) throw ModelRuntimeError(name_ + ": output names must be strings");
                put(item.key().toStringRef(), item.value());
            }
        } else {
            throw ModelRuntimeError(name_ + ": unsupported output type " + result.tagKind());
        }
        return outputs;
    }

    std::string name_;
    mutable torch::jit::Module module_;  // forward() is not const; it keeps no state between calls
    ModelDescription description_;
    ComputeUnits computeUnits_;
    std::vector<std::string> argumentNames_;
};

// Two runs on zero inputs when every input shape is fixed: libtorch's first calls are slow.
void warmUp(const Model& model) {
    FeatureValues inputs;
    for (const auto& input : model.inputs()) {
        if (input.shape.empty() ||
            std::any_of(input.shape.begin(), input.shape.end(), [](std::int64_t d) { return d < 0; })) {
            return;
        }
        MultiArray array;
        array.type = input.type;
        array.shape = input.shape;
        array.strides = MultiArray::rowMajorStrides(input.shape);
        // Doubles are eight bytes, as wide as the widest element type, so the buffer holds count()
        // elements of any type, and all-zero bytes read as zero in each of them.
        auto zeros = std::make_shared<std::vector<double>>(static_cast<std::size_t>(array.count()), 0.0);
        array.data = zeros->data();
        array.owner = zeros;
        inputs.emplace(input.name, std::move(array));
    }
    // A model without inputs is not warmed up.
    if (inputs.empty()) return;
    for (int run = 0; run < 2; ++run) model.predict(inputs);
}

}  // namespace

// Returns a copy of the configuration, performing it first if no load or compile has.
RuntimeInfo runtimeInfo() { return configure(); }

void compile(const std::filesystem::path& package, const std::filesystem::path& destination) {
    configure();
    // Throws before libtorch is touched, so a package without a readable description never leaves
    // a partly written destination.
    ModelDescription::read(package);  // a package without a readable description is not compiled
    try {
        torch::jit::Module module = torch::jit::load((package / weightsFileName).string());
        // Freezing needs a module in evaluation mode; it folds parameters and attributes into
        // constants.
        module.eval();
        torch::jit::Module frozen = torch::jit::freeze(module);
        std::filesystem::create_directories(destination);
        frozen.save((destination / weightsFileName).string());
        // The description travels unchanged, so load() reads the same metadata from the compiled
        // folder.
        std::filesystem::copy_file(package / ModelDescription::fileName, destination / ModelDescription::fileName,
                                   std::filesystem::copy_options::overwrite_existing);
    } catch (const std::exception& error) {
        throw ModelRuntimeError("cannot compile " + package.string() + ": " + errorText(error));
    }
}

std::shared_ptr<const Model> load(const std::string& name, const std::filesystem::path& compiledFolder,
                                  ComputeUnits computeUnits) {
    configure();
    ModelDescription description = ModelDescription::read(compiledFolder);
    std::shared_ptr<Model> model;
    try {
        torch::jit::Module module = torch::jit::load((compiledFolder / weightsFileName).string());
        module.eval();
        // Done at every load because the optimisation is not kept in the saved file.
        if (description.optimizeForInference) module = torch::jit::optimize_for_inference(module);
        model = std::make_shared<TorchScriptModel>(name, std::move(module), std::move(description), computeUnits);
    } catch (const std::exception& error) {
        throw ModelRuntimeError("cannot load " + compiledFolder.string() + ": " + errorText(error));
    }
    // Outside the try block: predict() already throws ModelRuntimeError named after the model, so
    // a failing warm-up is reported as a prediction failure.
    warmUp(*model);
    return model;
}

}  // namespace ce::TorchModel
