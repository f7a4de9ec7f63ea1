// The point-count combo against kOrders: the combo's index is the stack slot (PointsOfIndex), so
// an item out of step with kOrders would fit and store the wrong grid.
#include <gtest/gtest.h>

#include <cwctype>
#include <optional>
#include <string>

#include "dialogs/common/cal_form.h"
#include "framework/dialog_template.h"
#include "platform/text_codec.h"
#include "record/galvo_cal_record.h"
#include "resources/module_resources.h"
#include "resources/resource_ids.h"

namespace {

// The verification form (template 102) lists every grid of kOrders in slot order; the CCD form
// (18008) the first three, its 3 x 3 and 9 x 9 rounds among them.
TEST(CalFormTest, PointCountItemsAreTheGridsOfKOrders) {
  auto module = orv::module_resources::MakeSet("module");
  const struct {
    int dialog;
    size_t items;
  } kForms[] = {{102, static_cast<size_t>(kStackCount)}, {18008, 3}};
  for (const auto& form : kForms) {
    std::optional<orv::ui::DialogTemplate> t =
        orv::ui::LoadDialogTemplate(module->DialogText(form.dialog).value_or(""));
    ASSERT_TRUE(t) << form.dialog;
    const orv::ui::ControlTemplate* combo = t->Find(IDC_CMB_PNTCOUNT);
    ASSERT_NE(combo, nullptr) << form.dialog;
    ASSERT_EQ(combo->items.size(), form.items) << "template " << form.dialog;
    for (size_t slot = 0; slot < combo->items.size(); ++slot) {
      std::wstring item = combo->items[slot];
      for (wchar_t& c : item) c = static_cast<wchar_t>(std::towlower(c));
      const std::wstring n = std::to_wstring(kOrders[slot]);
      EXPECT_EQ(item, n + L"x" + n) << "template " << form.dialog << " item " << slot << " \""
                                    << orv::ToUtf8(combo->items[slot]) << "\"";
      EXPECT_EQ(PointsOfIndex(static_cast<int>(slot)), kOrders[slot]);
      EXPECT_EQ(IndexOfPoints(kOrders[slot]), static_cast<int>(slot));
    }
  }
}

}  // namespace
