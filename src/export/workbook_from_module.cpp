// The workbook's writer from its module, loaded when a workbook is first written
// (export/workbook_writers.h).
#include "export/workbook_writers.h"

#include "common/program_module.h"

#include <cerrno>

namespace exports {

namespace {

// The descriptors loading the module takes at once: the loader opens one library file
// at a time (the module, then each library it links), with one to spare.
constexpr int kDescriptorsToLoad = 2;

} // namespace

std::optional<WorkbookWriters> FindWorkbookWriters(std::string &why) {
    // Without room the loader would fail in its own English words.
    if (!filewrite::DescriptorsFree(kDescriptorsToLoad)) {
        why = filewrite::SystemMessage(EMFILE);
        return std::nullopt;
    }
    // The module stays loaded to the end; once loaded, it is found again at no cost.
    void *module = loan::OpenProgramModule(PIANORATE_WORKBOOK_MODULE, why);
    if (module == nullptr) {
        return std::nullopt;
    }
    WorkbookWriters writers{
        loan::ModuleFunction<WritePlanWorkbookFunction>(module, kWritePlanWorkbookName, why),
        loan::ModuleFunction<WriteComparisonWorkbookFunction>(module, kWriteComparisonWorkbookName,
                                                              why),
        loan::ModuleFunction<WriteScenarioWorkbookFunction>(module, kWriteScenarioWorkbookName,
                                                            why)};
    if (writers.plan == nullptr || writers.comparison == nullptr || writers.scenarios == nullptr) {
        return std::nullopt;
    }
    return writers;
}

} // namespace exports
