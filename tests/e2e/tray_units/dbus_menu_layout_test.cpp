// How a program's menu reads to a host that draws it over com.canonical.dbusmenu.
#include "driver/sni/dbus_menu_layout.h"

#include <gtest/gtest.h>

namespace {

using win32::DbusMenuProperty;
using win32::TrayMenuItem;

struct LabelCase {
  std::u16string text;
  std::string label;
};

class DbusMenuLabel : public testing::TestWithParam<LabelCase> {};

TEST_P(DbusMenuLabel, MarksTheMnemonicTheHostsWay) {
  EXPECT_EQ(win32::dbus_menu_label(GetParam().text), GetParam().label);
}

// An ampersand becomes the host's underscore mark, a doubled one a plain ampersand, and a literal
// underscore is doubled so that it isn't taken for a mark. So &_x gives one underscore for the
// mark and two for the character itself: ___x. A trailing ampersand has nothing to mark and
// vanishes, and text from the tab on is dropped.
INSTANTIATE_TEST_SUITE_P(Texts, DbusMenuLabel,
                         testing::Values(LabelCase{u"Open", "Open"}, LabelCase{u"&Open", "_Open"},
                                         LabelCase{u"E&xit", "E_xit"}, LabelCase{u"Save && quit", "Save & quit"},
                                         LabelCase{u"snake_case", "snake__case"},
                                         LabelCase{u"&_x", "___x"}, LabelCase{u"Trailing&", "Trailing"},
                                         LabelCase{u"Open\tCtrl+O", "Open"}, LabelCase{u"", ""},
                                         LabelCase{u"Caf\u00e9 &\u00e9", "Caf\u00e9 _\u00e9"}));

// Shared by the tests below, which name an entry by its id, the index plus one. The separator is
// flagged enabled, so its refusal as a choice can't rest on that flag.
const std::vector<TrayMenuItem> menu = {
    {u"&Open", false, true, false},
    {u"", true, true, false},
    {u"Greyed", false, false, false},
    {u"Checked", false, true, true},
};

struct PropertiesCase {
  int32_t id;
  std::vector<DbusMenuProperty> properties;
};

class DbusMenuItemProperties : public testing::TestWithParam<PropertiesCase> {};

TEST_P(DbusMenuItemProperties, StateOnlyWhatDiffersFromTheDefaults) {
  EXPECT_EQ(win32::dbus_menu_properties(menu, GetParam().id), GetParam().properties);
}

// Id 0 is the menu itself, and the ids 5 and -1, outside the menu, give an empty list. The vectors
// are compared in order, so label must come before enabled or the toggle pair.
INSTANTIATE_TEST_SUITE_P(
    Items, DbusMenuItemProperties,
    testing::Values(PropertiesCase{0, {{"children-display", std::string("submenu")}}},
                    PropertiesCase{1, {{"label", std::string("_Open")}}},
                    PropertiesCase{2, {{"type", std::string("separator")}}},
                    PropertiesCase{3, {{"label", std::string("Greyed")}, {"enabled", false}}},
                    PropertiesCase{4,
                                   {{"label", std::string("Checked")},
                                    {"toggle-type", std::string("checkmark")},
                                    {"toggle-state", int32_t(1)}}},
                    PropertiesCase{5, {}}, PropertiesCase{-1, {}}));

TEST(DbusMenuLayout, NumbersTheRootsChildrenInOrderFromOne) {
  EXPECT_EQ(win32::dbus_menu_children(menu), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_TRUE(win32::dbus_menu_children({}).empty());
}

struct ChoiceCase {
  int32_t id;
  int index;
};

class DbusMenuChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(DbusMenuChoice, AcceptsOnlyItemsTheUserCanChoose) {
  EXPECT_EQ(win32::dbus_menu_choice(menu, GetParam().id), GetParam().index);
}

// An accepted id gives its index, id minus one, so 4 gives 3. Refusals give -1: the root, the
// separator, the greyed item, an id past the end and a negative one.
INSTANTIATE_TEST_SUITE_P(Ids, DbusMenuChoice,
                         testing::Values(ChoiceCase{1, 0}, ChoiceCase{4, 3}, ChoiceCase{0, -1}, ChoiceCase{2, -1},
                                         ChoiceCase{3, -1}, ChoiceCase{5, -1}, ChoiceCase{-7, -1}));

}  // namespace
