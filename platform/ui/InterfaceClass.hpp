#pragma once
#include <functional>
#include <map>
#include <string>
#include <type_traits>

#include <velk/base/Object.hpp>
#include <velk/base/Value.hpp>
#include <velk/ui/ClassRegistry.hpp>
#include <velk/ui/InterfaceLoader.hpp>
#include <velk/ui/InterfaceValue.hpp>

namespace velk::ui {


namespace detail {
// The second parameter of a lambda's call operator: what a short property declaration reads.
template <class F>
struct SecondParameter : SecondParameter<decltype(&F::operator())> {};
template <class C, class R, class First, class Second>
struct SecondParameter<R (C::*)(First, Second) const> {
    using type = std::remove_cvref_t<Second>;
};
}  // namespace detail

// The keys an interface-file node of class T (or of a subclass) may carry, one declaration each, made in
// T's own `static void describe(InterfaceClass<T>&)`, which the class registry runs when T is added:
//   c.property("text", &Label::setText);                          // read as the setter's argument type
//   c.property("axis", &StackView::setAxis, {{"vertical", ...}});  // one of a set of names
//   c.property("cornerRadius", [](View& v, double r) { v.layer().cornerRadius = r; });
//   c.property("constraints", [](View& v, const base::Value& x, InterfaceContext& c, const std::string& key) {...});
template <class T>
class InterfaceClass {
public:
    using Apply = std::function<void(T&, const base::Value&, InterfaceContext&, const std::string&)>;

    explicit InterfaceClass(ClassRegistry& registry) : registry_(registry) {}

    // Applied by hand: the value as it stands in the file.
    InterfaceClass& property(const std::string& key, Apply apply) {
        registry_.addProperty(key, [key, apply = std::move(apply)](base::Object& object, const base::Value& value,
                                                                  InterfaceContext& context) {
            auto* typed = dynamic_cast<T*>(&object);
            if (!typed) return false;
            apply(*typed, value, context, key);
            return true;
        });
        return *this;
    }

    // A setter of T or of a base class, fed the value read as its argument's type.
    template <class C, class A>
        requires std::is_base_of_v<C, T>
    InterfaceClass& property(const std::string& key, void (C::*setter)(A)) {
        return property(key, [setter](T& t, const base::Value& v, InterfaceContext& c, const std::string& k) {
            (t.*setter)(InterfaceValue::read<std::remove_cvref_t<A>>(v, c, k));
        });
    }

    // A setter taking one of a set of names.
    template <class C, class E>
        requires std::is_base_of_v<C, T>
    InterfaceClass& property(const std::string& key, void (C::*setter)(E), std::map<std::string, E> names) {
        return property(key, [setter, names = std::move(names)](T& t, const base::Value& v, InterfaceContext& c,
                                                                const std::string& k) {
            (t.*setter)(InterfaceValue::named(names, v, c, k));
        });
    }

    // A small adapter `(T&, A)`, fed the value read as A.
    template <class F>
        requires(!std::is_invocable_v<F, T&, const base::Value&, InterfaceContext&, const std::string&>)
    InterfaceClass& property(const std::string& key, F adapter) {
        using A = typename detail::SecondParameter<F>::type;
        return property(key, [adapter = std::move(adapter)](T& t, const base::Value& v, InterfaceContext& c,
                                                            const std::string& k) {
            adapter(t, InterfaceValue::read<A>(v, c, k));
        });
    }

private:
    ClassRegistry& registry_;
};

template <class T>
void ClassRegistry::describe() {
    if (!described_.insert(std::type_index(typeid(T))).second) return;
    InterfaceClass<T> description(*this);
    T::describe(description);
}

}  // namespace velk::ui
