#pragma once
// A field-like member that calls its owner's getter and setter, so handler code
// reads "Memo1->Text = text" and "AnsiString path = OpenDialog1->FileName".
template <class Owner, class T, T (Owner::*Get)() const, void (Owner::*Set)(const T&)>
class Property {
public:
    explicit Property(Owner* owner) : owner_(owner) {}
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    operator T() const { return (owner_->*Get)(); }
    Property& operator=(const T& value) {
        (owner_->*Set)(value);
        return *this;
    }

private:
    Owner* owner_;
};
