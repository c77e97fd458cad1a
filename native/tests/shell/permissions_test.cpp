/*
 * Checks the built-in permission definitions and resolved_permission_list against each other and
 * against is_allowed. A small Resolver re-derives the list from the definitions by expanding
 * default sets and permissions, so the hand-written list and the definitions cannot drift apart
 * unnoticed. Further tests pin the shape of the definitions: one allow and one deny per command,
 * sorted unique commands and per-plugin counts. Others probe is_allowed, not_allowed_text and
 * window_pattern_matches with accepted and refused callers, spellings and patterns.
 */
#include "shell/core/permissions.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lq::shell {
namespace {

// The key the page invokes for a command of a plugin: "core:window" + "title" -> "plugin:window|title".
std::string command_key(const std::string& plugin, const std::string& command) {
    // substr(5) drops the five characters of core:, while a plugin outside core keeps its key:
    // dialog plus open gives plugin:dialog|open.
    const std::string short_name = plugin.starts_with("core:") ? plugin.substr(5) : plugin;
    return "plugin:" + short_name + "|" + command;
}

// Used where only which commands are granted matters, not how many grants each holds.
std::set<std::string> keys_of(const ResolvedPermissions& list) {
    std::set<std::string> keys;
    for (const auto& [key, grants] : list) keys.insert(key);
    return keys;
}

// Resolves permission sets and permissions over the definitions, as a capability is resolved:
// a set grants what each of its entries grants (an entry "core:window:default" is another
// plugin's set), a permission allows and denies its commands, and a denied command is off the
// list whatever allows it. Every name that the definitions do not hold is an error.
class Resolver {
public:
    // Holds a reference, so the definitions must outlive the resolver; each test keeps them in a
    // local declared first.
    explicit Resolver(const PermissionDefinitions& definitions) : definitions_(definitions) {}

    // Each call only adds to allowed, denied and errors. Calls may come in any order, since list()
    // applies denials at the end.
    void grant(const std::string& plugin_key, const std::string& name) {
        auto plugin = definitions_.find(plugin_key);
        if (plugin == definitions_.end()) {
            errors.push_back("no plugin " + plugin_key);
            return;
        }
        // default expands the plugin's default_set entry by entry instead of looking up a
        // permission of that name.
        if (name == "default") {
            for (const auto& entry : plugin->second.default_set) {
                // "core:window:default" names the set of another plugin; the rest are permissions.
                if (const auto colon = entry.rfind(':'); colon != std::string::npos) {
                    // rfind takes the last colon, so core:window:default splits into plugin
                    // core:window and name default.
                    grant(entry.substr(0, colon), entry.substr(colon + 1));
                } else {
                    grant(plugin_key, entry);
                }
            }
            return;
        }
        const auto& permissions = plugin->second.permissions;
        const auto count = std::count_if(permissions.begin(), permissions.end(),
                                         [&](const auto& p) { return p.identifier == name; });
        // Zero matches and duplicate identifiers are both recorded, with the count in the message,
        // and grant nothing.
        if (count != 1) {
            errors.push_back(plugin_key + " holds " + std::to_string(count) + " permissions " + name);
            return;
        }
        const auto& permission = *std::find_if(permissions.begin(), permissions.end(),
                                               [&](const auto& p) { return p.identifier == name; });
        for (const auto& command : permission.commands_allowed) {
            // Each grant appends, so a permission granted twice leaves two grants on its keys.
            // Dialog's default set allows open and save, and the capability grants them again,
            // which is why those two keys carry two grants.
            allowed[command_key(plugin_key, command)].push_back(Grant{"main", true});
        }
        for (const auto& command : permission.commands_denied) denied.insert(command_key(plugin_key, command));
    }

    ResolvedPermissions list() const {
        ResolvedPermissions result = allowed;
        // A denied key is removed whatever allowed it and in whatever order the grants came.
        for (const auto& key : denied) result.erase(key);
        return result;
    }

    std::vector<std::string> errors;
    ResolvedPermissions allowed;
    std::set<std::string> denied;

private:
    const PermissionDefinitions& definitions_;
};

// The capability of window "main": core's default set, the dialog extension's default set, and
// the dialog extension's allow-open and allow-save once more.
TEST(ResolvedPermissionList, IsTheResolutionOfTheCapabilityOverTheDefinitions) {
    const auto definitions = built_in_permission_definitions();
    Resolver resolver(definitions);
    // Mirrors the capability of window main; the doubled open and save grants come from the last
    // two calls.
    resolver.grant("core", "default");
    resolver.grant("dialog", "default");
    resolver.grant("dialog", "allow-open");
    resolver.grant("dialog", "allow-save");
    EXPECT_EQ(resolver.errors, std::vector<std::string>{});
    EXPECT_EQ(resolver.denied, std::set<std::string>{}) << "the capability denies nothing";
    // The resolved list must equal the hand-written one key for key and grant for grant, grant
    // counts included.
    EXPECT_EQ(resolver.list(), resolved_permission_list());
}

TEST(ResolvedPermissionList, EveryGrantIsWindowMainLocalOnlyAndOnlyOpenAndSaveAreDoubled) {
    const Grant main_local{"main", true};
    for (const auto& [key, grants] : resolved_permission_list()) {
        const bool doubled = key == "plugin:dialog|open" || key == "plugin:dialog|save";
        // vector(n, value) builds n copies, so this compares both the number of grants and each
        // grant.
        EXPECT_EQ(grants, std::vector<Grant>(doubled ? 2 : 1, main_local)) << key;
    }
}

TEST(PermissionDefinitions, EveryCommandHasOneAllowAndOneDenyOfItsOwn) {
    for (const auto& [key, plugin] : built_in_permission_definitions()) {
        EXPECT_EQ(plugin.key, key);
        // greater_equal finds the first neighbour pair that is not strictly increasing. Finding
        // none proves the commands are sorted by byte value and free of duplicates.
        EXPECT_TRUE(std::adjacent_find(plugin.commands.begin(), plugin.commands.end(),
                                       std::greater_equal<>()) == plugin.commands.end())
            << key << ": its commands are not unique and in byte order";
        const std::set<std::string> commands(plugin.commands.begin(), plugin.commands.end());
        std::set<std::string> identifiers;
        for (const auto& permission : plugin.permissions) {
            // insert reports false in .second for an identifier already seen, catching duplicate
            // permission identifiers.
            EXPECT_TRUE(identifiers.insert(permission.identifier).second) << key << " " << permission.identifier;
            for (const auto* list : {&permission.commands_allowed, &permission.commands_denied}) {
                for (const auto& command : *list) {
                    EXPECT_TRUE(commands.contains(command)) << permission.identifier << " names " << command;
                }
            }
        }
        for (const auto& command : plugin.commands) {
            std::string id = command;
            // Identifiers use hyphens where commands use underscores: set_title expects
            // allow-set-title and deny-set-title.
            std::replace(id.begin(), id.end(), '_', '-');
            const std::vector<std::string> just = {command};
            for (const bool allow : {true, false}) {
                const std::string identifier = (allow ? "allow-" : "deny-") + id;
                auto found = std::find_if(plugin.permissions.begin(), plugin.permissions.end(),
                                          [&](const auto& p) { return p.identifier == identifier; });
                ASSERT_NE(found, plugin.permissions.end()) << key << " " << identifier;
                // The allow permission must list exactly this one command as allowed and nothing
                // as denied; the deny permission must do the reverse.
                EXPECT_EQ(found->commands_allowed, allow ? just : std::vector<std::string>{}) << identifier;
                EXPECT_EQ(found->commands_denied, allow ? std::vector<std::string>{} : just) << identifier;
            }
        }
    }
}

// How many commands each plugin defines and how many of them its default set allows. A command
// added to or dropped from a plugin, or from what its default set lets the page call, shows here.
TEST(PermissionDefinitions, EachPluginDefinesAndAllowsAsManyCommandsAsListed) {
    struct Counts {
        const char* plugin;
        std::size_t defined;
        std::size_t allowed;
    };
    // defined counts all commands of a plugin. allowed is the size of the list after granting only
    // its default set, so core:window defines 78 commands and its default set lets 28 through.
    const Counts table[] = {
        {"core:app", 15, 8},     {"core:event", 4, 4},     {"core:image", 5, 5},  {"core:menu", 22, 22},
        {"core:path", 8, 8},     {"core:resources", 1, 1}, {"core:tray", 12, 12}, {"core:webview", 18, 4},
        {"core:window", 78, 28}, {"dialog", 3, 3},
    };
    const auto definitions = built_in_permission_definitions();
    EXPECT_EQ(definitions.size(), std::size(table) + 1);  // and core, which defines no command
    for (const auto& row : table) {
        ASSERT_TRUE(definitions.contains(row.plugin)) << row.plugin;
        Resolver resolver(definitions);
        resolver.grant(row.plugin, "default");
        EXPECT_EQ(resolver.errors, std::vector<std::string>{}) << row.plugin;
        EXPECT_EQ(definitions.at(row.plugin).commands.size(), row.defined) << row.plugin;
        // list().size() counts distinct keys, so a command allowed twice by the default set still
        // counts once.
        EXPECT_EQ(resolver.list().size(), row.allowed) << row.plugin;
    }
}

// core defines no command; its default set is the default set of each of its parts, once.
TEST(PermissionDefinitions, CoresDefaultSetIsTheDefaultSetOfEachOfItsParts) {
    const auto definitions = built_in_permission_definitions();
    const auto& core = definitions.at("core");
    EXPECT_TRUE(core.commands.empty());
    EXPECT_TRUE(core.permissions.empty());
    // A multiset keeps duplicates, so a part listed twice in core's default set, or a part left
    // out, makes the two differ.
    std::multiset<std::string> parts;
    for (const auto& [key, plugin] : definitions) {
        if (key.starts_with("core:")) parts.insert(key + ":default");
    }
    EXPECT_EQ(std::multiset<std::string>(core.default_set.begin(), core.default_set.end()), parts);
}

TEST(PermissionDefinitions, AskAndConfirmAreMessageDialogs) {
    const auto definitions = built_in_permission_definitions();
    const std::set<std::string> message = {"plugin:dialog|message"};
    // Allowing ask or confirm grants plugin:dialog|message, and denying either denies it.
    for (const char* name : {"allow-ask", "allow-confirm", "deny-ask", "deny-confirm"}) {
        Resolver resolver(definitions);
        resolver.grant("dialog", name);
        EXPECT_EQ(resolver.errors, std::vector<std::string>{}) << name;
        const bool allow = std::string(name).starts_with("allow-");
        EXPECT_EQ(keys_of(resolver.allowed), allow ? message : std::set<std::string>{}) << name;
        EXPECT_EQ(resolver.denied, allow ? std::set<std::string>{} : message) << name;
    }
}

// The built-ins the page's dialogs use, and a sample of the refused ones, from every kind
// of caller.
TEST(PermissionCheck, AdmitsThePagesDialogsFromWindowMainOnOurOriginOnly) {
    const auto list = resolved_permission_list();
    struct Case {
        const char* command;
        const char* window;
        bool local;
        bool allowed;
    };
    // message is granted, but ask is no key of its own. A trailing space, an unprefixed command,
    // another label or a non-local caller is refused.
    const Case cases[] = {
        {"plugin:dialog|open", "main", true, true},
        {"plugin:dialog|save", "main", true, true},
        {"plugin:dialog|message", "main", true, true},
        {"plugin:dialog|open", "main", false, false},
        {"plugin:dialog|save", "main", false, false},
        {"plugin:dialog|open", "other", true, false},
        {"plugin:dialog|open", "mainx", true, false},
        {"plugin:dialog|open", "", true, false},
        {"plugin:window|close", "main", true, false},
        {"plugin:window|set_title", "main", true, false},
        {"plugin:webview|print", "main", true, false},
        {"plugin:app|app_hide", "main", true, false},
        {"plugin:dialog|ask", "main", true, false},
        {"plugin:dialog|open ", "main", true, false},
        {"get_students", "main", true, false},
    };
    for (const auto& c : cases) {
        // CallerContext is built from the window label, the local flag and a third value held true
        // in every case here.
        EXPECT_EQ(is_allowed(list, c.command, {c.window, c.local, true}), c.allowed)
            << c.command << " from " << c.window << (c.local ? " (local)" : " (remote)");
    }
}

// Every key of the list, from window "main" only and from our own origin only; and no key in
// another spelling than the list's own (the plugin's full key, another case, a space around it).
TEST(PermissionCheck, EveryListedKeyIsBoundToWindowMainOnOurOriginAndToItsOwnSpelling) {
    const auto list = resolved_permission_list();
    const auto definitions = built_in_permission_definitions();
    for (const auto& [key, grants] : list) {
        EXPECT_TRUE(is_allowed(list, key, {"main", true, true})) << key;
        EXPECT_FALSE(is_allowed(list, key, {"main", false, true})) << key << " from another origin";
        // Labels are compared exactly: another case, a longer label or the empty label are all
        // refused.
        for (const char* window : {"other", "Main", "mainx", ""}) {
            EXPECT_FALSE(is_allowed(list, key, {window, true, true})) << key << " from " << window;
        }
        std::string upper = key;
        // Uppercases the first letter after the bar, so plugin:dialog|open becomes
        // plugin:dialog|Open, which must not match.
        upper[upper.find('|') + 1] = static_cast<char>(std::toupper(upper[upper.find('|') + 1]));
        for (const auto& spelling : {upper, key + " ", " " + key}) {
            EXPECT_FALSE(is_allowed(list, spelling, {"main", true, true})) << "'" << spelling << "'";
        }
    }
    for (const auto& [plugin_key, plugin] : definitions) {
        if (!plugin_key.starts_with("core:")) continue;
        for (const auto& command : plugin.commands) {
            // The core plugins' full keys, such as plugin:core:window|close, are refused, because
            // the list holds only the short form plugin:window|close.
            const std::string full = "plugin:" + plugin_key + "|" + command;
            EXPECT_FALSE(is_allowed(list, full, {"main", true, true})) << full;
        }
    }
}

TEST(PermissionCheck, RefusalText) {
    // The refusal text places the key between fixed words and must match byte for byte.
    EXPECT_EQ(not_allowed_text("plugin:window|close"), "Command plugin:window|close not allowed by ACL");
}

TEST(WindowPattern, Wildcards) {
    struct Case {
        const char* pattern;
        const char* label;
        bool matches;
    };
    // Patterns cover the whole label and are case-sensitive. * matches any run including none, ?
    // matches exactly one character, and the empty pattern matches only the empty label.
    const Case cases[] = {
        {"main", "main", true},   {"main", "Main", false}, {"main", "main2", false}, {"main", "mai", false},
        {"*", "", true},          {"*", "anything", true}, {"m*n", "main", true},    {"m*n", "mainx", false},
        {"m?in", "main", true},   {"m?in", "min", false},  {"*a*", "main", true},    {"**", "x", true},
        {"", "", true},           {"", "main", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(window_pattern_matches(c.pattern, c.label), c.matches) << c.pattern << " ~ " << c.label;
    }
}

}  // namespace
}  // namespace lq::shell
