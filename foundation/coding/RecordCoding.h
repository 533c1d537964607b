#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/json/value.hpp>

#include "foundation/coding/Codable.h"
#include "foundation/coding/Coder.h"

namespace foundation::coding {

// How a field is read.
enum class ReadRule : std::uint8_t {
    required, // missing, null or undecodable fails the record
    optional, // missing or null gives absent; a value that does not decode fails the record
    lenient, // missing, null or undecodable keeps the member's default; the rest still decodes
    never, // not read
};

// When a field is written.
enum class WriteRule : std::uint8_t {
    always,
    ifPresent, // optional members: only when they hold a value
    ifDifferent, // only when the value differs from the member of a default-made record
    ifNotEmpty, // only when the list, map or text is not empty
    when, // when the field's predicate says so
    never,
};

namespace detail {

template <typename T> class FieldBase {
public:
    FieldBase(std::string_view key, ReadRule read, WriteRule write)
        : key_(key)
        , read_(read)
        , write_(write)
    {
    }
    virtual ~FieldBase() = default;

    std::string_view key() const { return key_; }
    ReadRule readRule() const { return read_; }
    WriteRule writeRule() const { return write_; }

    virtual bool decode(const boost::json::value& json, T& record, Decoder& decoder) const = 0;
    // The key is not in the object (only called for required and optional fields).
    virtual bool decodeMissing(T& record, Decoder& decoder) const = 0;
    virtual bool writes(const T& record, const T* defaults) const = 0;
    virtual bool encode(const T& record, boost::json::value& out, Encoder& encoder) const = 0;

protected:
    FieldBase(FieldBase&&) = default;
    FieldBase& operator=(FieldBase&&) = default;

    std::string_view key_;
    ReadRule read_;
    WriteRule write_;
};

// Finds a field by its JSON key: exact byte equality, never a pattern.
class KeyIndex {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // keys[i] is field i's key; unreadable fields are left out of the search.
    void build(const std::vector<std::string_view>& keys, const std::vector<bool>& readable);
    // The hint is tried first: fields usually arrive in the order of the table.
    std::size_t find(std::string_view key, std::size_t hint) const;

private:
    // A slot holds a field's index + 1 (0 is empty) in its low half and the upper half of its
    // key's hash in its high half, so that a slot of another key is passed without comparing texts.
    std::vector<std::string_view> keys_;
    std::vector<bool> readable_;
    std::vector<std::uint64_t> slots_;
    std::size_t mask_ = 0;
};

// Which fields an object held, without allocating for tables of up to 512 fields.
class SeenFields {
public:
    explicit SeenFields(std::size_t count)
    {
        const auto words = (count + 63) / 64;
        if (words > inlineWords) {
            heap_.assign(words, 0);
            words_ = heap_.data();
        } else {
            for (std::size_t i = 0; i < words; ++i)
                inline_[i] = 0;
        }
    }
    void insert(std::size_t index) { words_[index / 64] |= std::uint64_t{1} << (index % 64); }
    bool contains(std::size_t index) const { return (words_[index / 64] >> (index % 64)) & 1; }

private:
    static constexpr std::size_t inlineWords = 8;
    std::uint64_t inline_[inlineWords];
    std::vector<std::uint64_t> heap_;
    std::uint64_t* words_ = inline_;
};

template <typename T> struct MemberFunctionClass;
template <typename R, typename C, typename... A> struct MemberFunctionClass<R (C::*)(A...) const> {
    using type = C;
};
template <typename R, typename C, typename... A> struct MemberFunctionClass<R (C::*)(A...) const noexcept> {
    using type = C;
};

template <typename M> bool hasValue(const M& value)
{
    if constexpr (requires { value.has_value(); })
        return value.has_value();
    else if constexpr (requires {
                           value.get();
                           static_cast<bool>(value);
                       })
        return static_cast<bool>(value);
    else
        return true;
}

} // namespace detail

// A member reached directly.
template <typename T, typename M> struct MemberAccess {
    using Record = T;
    using Member = M;
    M T::*member;
    const M& get(const T& record) const { return record.*member; }
    void set(T& record, M&& value) const { record.*member = std::move(value); }
};

// A property reached through a getter and a setter (member functions or callables).
template <typename T, typename Get, typename Set> struct Accessor {
    using Record = T;
    using Member = std::remove_cvref_t<std::invoke_result_t<const Get&, const T&>>;
    Get getter;
    Set setter;
    decltype(auto) get(const T& record) const { return std::invoke(getter, record); }
    void set(T& record, Member&& value) const { std::invoke(setter, record, std::move(value)); }
};

template <typename T, typename Get, typename Set> Accessor<T, Get, Set> accessor(Get get, Set set)
{
    return {std::move(get), std::move(set)};
}

// Reads what the fields do not cover, after they were read: legacy keys, values that depend on
// other keys. Lookups are exact.
class ObjectReader {
public:
    ObjectReader(const boost::json::object& object, Decoder& decoder)
        : object_(object)
        , decoder_(decoder)
    {
    }

    // A reader that knows which of the table's keys the object held (found while the fields were
    // read), so that a key it did not hold is answered without searching the object.
    ObjectReader(const boost::json::object& object, Decoder& decoder, const detail::KeyIndex& fields,
        const detail::SeenFields& seen, bool holdsOtherKeys)
        : object_(object)
        , decoder_(decoder)
        , fields_(&fields)
        , seen_(&seen)
        , holdsOtherKeys_(holdsOtherKeys)
    {
    }

    const boost::json::object& object() const { return object_; }
    Decoder& decoder() const { return decoder_; }

    const boost::json::value* find(std::string_view key) const
    {
        if (fields_) {
            const auto field = fields_->find(key, detail::KeyIndex::npos);
            if (field == detail::KeyIndex::npos ? !holdsOtherKeys_ : !seen_->contains(field))
                return nullptr;
        }
        return object_.if_contains(detail::jsonView(key));
    }
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // Leniently: absent when the key is missing, null or does not decode.
    template <typename M, typename C = Coder<M>> std::optional<M> read(std::string_view key) const
    {
        const auto* json = find(key);
        if (!json || json->is_null())
            return std::nullopt;
        M value{};
        Decoder::DiscardingErrors discarding(decoder_);
        if (!C::decode(*json, value, decoder_)) {
            decoder_.clearError();
            return std::nullopt;
        }
        return value;
    }

    // Strictly: false, with the error in the decoder, when the key is missing or does not decode.
    template <typename M, typename C = Coder<M>> bool require(std::string_view key, M& out) const
    {
        const auto* json = find(key);
        if (!json)
            return decoder_.keyNotFound(key);
        if (!C::decode(*json, out, decoder_))
            return decoder_.failedAt(key);
        return true;
    }

private:
    const boost::json::object& object_;
    Decoder& decoder_;
    const detail::KeyIndex* fields_ = nullptr;
    const detail::SeenFields* seen_ = nullptr;
    bool holdsOtherKeys_ = true;
};

// One entry of a record's coding table: a JSON key, the member it fills, the rules to read and
// write it, and the coder of its value (Coder<Member> unless the field names another).
template <typename Access, typename C> class Field final : public detail::FieldBase<typename Access::Record> {
    using Base = detail::FieldBase<typename Access::Record>;

public:
    using Record = typename Access::Record;
    using Member = typename Access::Member;

    Field(std::string_view key, Access access, ReadRule read, WriteRule write)
        : Base(key, read, write)
        , access_(std::move(access))
    {
    }
    Field(Field&&) = default;

    // Written only when the value differs from the same member of a default-made record.
    Field sparse() &&
    {
        static_assert(std::equality_comparable<Member>, "a sparse field needs ==");
        this->write_ = WriteRule::ifDifferent;
        return std::move(*this);
    }
    // Written on every record (an absent optional as null).
    Field always() &&
    {
        this->write_ = WriteRule::always;
        return std::move(*this);
    }
    // Written only when the list, map or text holds something.
    Field ifNotEmpty() &&
    {
        static_assert(
            requires(const Member& value) { value.empty(); }, "ifNotEmpty needs empty()");
        this->write_ = WriteRule::ifNotEmpty;
        return std::move(*this);
    }
    // Written when the predicate holds for the record.
    Field writtenWhen(std::function<bool(const Record&)> predicate) &&
    {
        this->write_ = WriteRule::when;
        predicate_ = std::move(predicate);
        return std::move(*this);
    }
    // Read but never written (a legacy key).
    Field readOnly() &&
    {
        this->write_ = WriteRule::never;
        return std::move(*this);
    }
    // Written but never read.
    Field writeOnly() &&
    {
        this->read_ = ReadRule::never;
        return std::move(*this);
    }
    // Lenient fields: told when a present value fails to decode (the member keeps its default).
    Field onFailure(std::function<void(Record&, const CodingError&)> report) &&
    {
        report_ = std::move(report);
        return std::move(*this);
    }

    bool decode(const boost::json::value& json, Record& record, Decoder& decoder) const override
    {
        if (this->read_ == ReadRule::lenient)
            return decodeLeniently(json, record, decoder);
        Member value{};
        if (!C::decode(json, value, decoder))
            return decoder.failedAt(this->key_);
        access_.set(record, std::move(value));
        return true;
    }

    bool decodeMissing(Record& record, Decoder& decoder) const override
    {
        if (this->read_ == ReadRule::required)
            return decoder.keyNotFound(this->key_);
        if constexpr (detail::IsOptional<Member>::value) {
            if (this->read_ == ReadRule::optional && access_.get(record).has_value())
                access_.set(record, Member{});
        }
        return true;
    }

    bool writes(const Record& record, const Record* defaults) const override
    {
        switch (this->write_) {
        case WriteRule::always:
            return true;
        case WriteRule::ifPresent:
            return detail::hasValue(access_.get(record));
        case WriteRule::ifDifferent:
            if constexpr (std::equality_comparable<Member>)
                return !(access_.get(record) == access_.get(*defaults));
            else
                return true;
        case WriteRule::ifNotEmpty:
            if constexpr (requires(const Member& value) { { value.empty() } -> std::convertible_to<bool>; })
                return !access_.get(record).empty();
            else
                return true;
        case WriteRule::when:
            return predicate_(record);
        case WriteRule::never:
            return false;
        }
        return true;
    }

    bool encode(const Record& record, boost::json::value& out, Encoder& encoder) const override
    {
        if (!C::encode(access_.get(record), out, encoder))
            return encoder.failedAt(this->key_);
        return true;
    }

private:
    bool decodeLeniently(const boost::json::value& json, Record& record, Decoder& decoder) const
    {
        if constexpr (!detail::IsOptional<Member>::value) {
            if (json.is_null())
                return true;
        }
        Member value{};
        if (report_) {
            Decoder::KeepingErrors keeping(decoder);
            if (!C::decode(json, value, decoder)) {
                decoder.failedAt(this->key_);
                report_(record, decoder.takeError());
                return true;
            }
        } else {
            Decoder::DiscardingErrors discarding(decoder);
            if (!C::decode(json, value, decoder)) {
                decoder.clearError();
                return true;
            }
        }
        access_.set(record, std::move(value));
        return true;
    }

    Access access_;
    std::function<bool(const Record&)> predicate_;
    std::function<void(Record&, const CodingError&)> report_;
};

namespace detail {
template <typename Override, typename M>
using CoderFor = std::conditional_t<std::is_void_v<Override>, Coder<M>, Override>;

template <typename A>
concept FieldAccess = requires
{
    typename A::Record;
    typename A::Member;
};

template <typename Override, typename Access>
Field<Access, CoderFor<Override, typename Access::Member>> makeField(
    std::string_view key, Access access, ReadRule read, WriteRule write)
{
    return {key, std::move(access), read, write};
}
} // namespace detail

namespace detail {
// What a field reaches: a data member, an accessor, or a getter and a setter.
template <typename T, typename M>
requires std::is_member_object_pointer_v<M T::*> MemberAccess<T, M> access(M T::*member)
{
    return {member};
}
template <FieldAccess Access> Access access(Access access)
{
    return access;
}
template <typename Get, typename Set>
requires std::is_member_function_pointer_v<Get>
auto access(Get get, Set set)
{
    return accessor<typename MemberFunctionClass<Get>::type>(get, set);
}
} // namespace detail

// ---- the field factories. Each takes the JSON key (a string literal) and either a data member
// (&Record::member), a getter and a setter (&Record::value, &Record::setValue), or an accessor<Record>(get, set).
// A coder other than Coder<Member> is named first: lenient<Base64>("generalData", &Node::generalData).

// Strict: a missing, null or undecodable value fails the whole record. Always written.
template <typename CoderOverride = void, typename... Target> auto required(std::string_view key, Target... target)
{
    return detail::makeField<CoderOverride>(key, detail::access(target...), ReadRule::required, WriteRule::always);
}

// An optional member: missing or null gives absent, a present value must decode. Written when present.
template <typename CoderOverride = void, typename... Target> auto optional(std::string_view key, Target... target)
{
    return detail::makeField<CoderOverride>(key, detail::access(target...), ReadRule::optional, WriteRule::ifPresent);
}

// Lenient: missing, null or undecodable keeps the member's default, the other fields still decode.
// Always written.
template <typename CoderOverride = void, typename... Target> auto lenient(std::string_view key, Target... target)
{
    return detail::makeField<CoderOverride>(key, detail::access(target...), ReadRule::lenient, WriteRule::always);
}

// Lenient reading and sparse writing: written only when it differs from a default-made record.
template <typename CoderOverride = void, typename... Target> auto sparse(std::string_view key, Target... target)
{
    return detail::makeField<CoderOverride>(key, detail::access(target...), ReadRule::lenient, WriteRule::ifDifferent);
}

// A record's coding table: its fields in writing order, and optional hooks.
//
// Reading walks the JSON object once and finds each key's field by exact equality (unknown keys
// are ignored), then handles the required and optional fields whose key was missing, then runs
// the afterDecoding hook. The record starts as a default-made value, so a lenient field that is
// missing or fails keeps the member's default. Writing visits the fields in table order.
template <typename T> class RecordCoding {
public:
    using DecodeHook = std::function<bool(T&, ObjectReader&)>;
    using EncodeHook = std::function<bool(const T&, boost::json::object&, Encoder&)>;

    template <typename... Fields>
    requires(std::is_base_of_v<detail::FieldBase<T>, Fields>&&...) explicit RecordCoding(Fields... fields)
    {
        fields_.reserve(sizeof...(Fields));
        (fields_.push_back(std::make_unique<Fields>(std::move(fields))), ...);
        finish();
    }
    RecordCoding(RecordCoding&&) = default;

    // Runs after the fields were read, with the object at hand; returning false (after recording
    // an error in the reader's decoder) fails the record. A hook may also return nothing.
    template <typename F> RecordCoding afterDecoding(F hook) &&
    {
        afterDecoding_ = [hook = std::move(hook)](T& record, ObjectReader& reader) -> bool {
            if constexpr (std::is_void_v<std::invoke_result_t<F&, T&, ObjectReader&>>) {
                hook(record, reader);
                return true;
            } else {
                return hook(record, reader);
            }
        };
        return std::move(*this);
    }

    // Runs after the fields were written, with the object being written.
    template <typename F> RecordCoding afterEncoding(F hook) &&
    {
        afterEncoding_
            = [hook = std::move(hook)](const T& record, boost::json::object& object, Encoder& encoder) -> bool {
            if constexpr (std::is_void_v<std::invoke_result_t<F&, const T&, boost::json::object&, Encoder&>>) {
                hook(record, object, encoder);
                return true;
            } else {
                return hook(record, object, encoder);
            }
        };
        return std::move(*this);
    }

    bool decode(const boost::json::value& json, T& record, Decoder& decoder) const
    {
        const auto* object = json.if_object();
        if (!object)
            return decoder.typeMismatch("an object", json);
        detail::SeenFields seen(fields_.size());
        std::size_t hint = 0;
        bool otherKeys = false;
        for (const auto& member : *object) {
            const auto index = index_.find(detail::view(member.key()), hint);
            if (index == detail::KeyIndex::npos) {
                otherKeys = true;
                continue;
            }
            hint = index + 1;
            seen.insert(index);
            if (!fields_[index]->decode(member.value(), record, decoder))
                return false;
        }
        for (const auto index : missingActions_) {
            if (!seen.contains(index) && !fields_[index]->decodeMissing(record, decoder))
                return false;
        }
        if (afterDecoding_) {
            ObjectReader reader(*object, decoder, index_, seen, otherKeys);
            return afterDecoding_(record, reader);
        }
        return true;
    }

    bool encode(const T& record, boost::json::value& out, Encoder& encoder) const
    {
        Encoder::Nesting nesting(encoder);
        if (!nesting.allowed())
            return encoder.tooDeep();
        // Deciding first which fields are written lets the object be sized once.
        const T* defaults = defaults_.get();
        detail::SeenFields written(fields_.size());
        std::size_t count = 0;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (fields_[i]->writes(record, defaults)) {
                written.insert(i);
                ++count;
            }
        }
        auto& object = out.emplace_object();
        object.reserve(count);
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (!written.contains(i))
                continue;
            const auto& field = *fields_[i];
            auto& slot = object.emplace(detail::jsonView(field.key()), nullptr).first->value();
            if (!field.encode(record, slot, encoder))
                return false;
        }
        if (afterEncoding_)
            return afterEncoding_(record, object, encoder);
        return true;
    }

    std::size_t fieldCount() const { return fields_.size(); }

private:
    void finish()
    {
        std::vector<std::string_view> keys;
        std::vector<bool> readable;
        bool needsDefaults = false;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            const auto& field = *fields_[i];
            keys.push_back(field.key());
            readable.push_back(field.readRule() != ReadRule::never);
            if (field.readRule() == ReadRule::required || field.readRule() == ReadRule::optional)
                missingActions_.push_back(static_cast<std::uint32_t>(i));
            needsDefaults = needsDefaults || field.writeRule() == WriteRule::ifDifferent;
        }
        index_.build(keys, readable);
        if (needsDefaults)
            defaults_ = std::make_unique<const T>();
    }

    std::vector<std::unique_ptr<const detail::FieldBase<T>>> fields_;
    detail::KeyIndex index_;
    std::vector<std::uint32_t> missingActions_;
    std::unique_ptr<const T> defaults_;
    DecodeHook afterDecoding_;
    EncodeHook afterEncoding_;
};

// A record is any type with `static const RecordCoding<T>& coding();`.
template <typename T>
concept CodableRecord = requires
{
    {
        T::coding()
        } -> std::same_as<const RecordCoding<T>&>;
};

template <CodableRecord T> struct Coder<T> {
    static bool decode(const boost::json::value& json, T& out, Decoder& decoder)
    {
        return T::coding().decode(json, out, decoder);
    }
    static bool encode(const T& value, boost::json::value& out, Encoder& encoder)
    {
        return T::coding().encode(value, out, encoder);
    }
};

} // namespace foundation::coding
