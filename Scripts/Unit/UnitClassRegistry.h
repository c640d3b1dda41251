// The unit classes of the game, each registered once: its name (what a content file gives as
// "component"), its base, whether it walks, the factory that puts it on a unit template, and the
// animation events its clips raise. The unit catalog, its content check and the event relay on a
// unit's body (UnitAnimationTrigger) all read this one table; what a designer tunes (numbers,
// sounds, shapes) stays in Content/units/<type>.json.
//
// Adding a class is one entry in the table at the end of UnitClassRegistry.cpp, in the order of
// the class tree, for example
//     Walker<ArcherUnit>("ArcherUnit").On("LaunchArrow", &ArcherUnit::LaunchArrow),
// with a factory of its own when the class takes more than its component (the power archer's
// volley size from the type's "extra" numbers). A class that content may already name but that
// the build does not have yet is a stand-in line on its base (a new walker on HumanoidUnit): its
// templates carry the base until the class replaces that line. An event name belongs to one
// class (and its subclasses); a subclass that must react differently overrides a virtual.
//
// Why one table rather than a registration object in each class's file: the game is a static
// library, and the linker leaves out an object file that nothing refers to, registration and
// all. The table refers to every class, so each one is linked in, and the tree reads in order.
// Cost: this one file includes every unit class header and recompiles when any of them changes;
// a lookup by name is a map search; a relayed event is a map search and one dynamic_cast, as the
// hand-written relay it replaces was.
#pragma once

#include <functional>
#include <string>
#include <vector>

class HumanoidUnit;
class Unit;
struct UnitDefinition;
namespace cf {
class Component;
class SceneObject;
}  // namespace cf

struct UnitClass {
    // Adds the unit component to a fresh template root; the definition carries its extras.
    using Factory = std::function<Unit*(cf::SceneObject&, const UnitDefinition&)>;
    // What an animation event does on a unit of the class; `relay` is the animated body.
    using EventHandler = std::function<void(HumanoidUnit&, const cf::Component& relay)>;

    std::string name;  // "ArcherUnit"
    std::string base;  // "HumanoidUnit"; empty for Unit, the root
    // HumanoidUnit and its subclasses: they have movement numbers, an AI and the relay.
    bool walks = false;
    // False for a stand-in: its templates carry the base class.
    bool inBuild = true;
    Factory factory;
    // Whether a unit is of this class or a subclass of it; never for a stand-in.
    std::function<bool(const Unit&)> is;
    std::vector<std::pair<std::string, EventHandler>> events;
};

class UnitClassRegistry {
public:
    // One animation event some class takes, with the class that owns it.
    struct EventRoute {
        std::string name;
        const UnitClass* owner = nullptr;
        const UnitClass::EventHandler* handler = nullptr;
        // Runs the handler when `unit` is of the owner's class; false (nothing done) otherwise.
        bool Raise(HumanoidUnit& unit, const cf::Component& relay) const;
    };

    // Every class, in the order of the class tree.
    static const std::vector<UnitClass>& All();
    // The class of that name; null for a name no class has.
    static const UnitClass* Find(const std::string& name);
    // Every event of every class, each name once. The list and its entries live as long as the
    // program, so a relay may keep references to them.
    static const std::vector<EventRoute>& Events();
};
