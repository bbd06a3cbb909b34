#pragma once

#include "bufstring.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

/*!\brief The JSON value exchanged with scripts and kept in attribute sets.

  The reader is deliberately lenient in some places (bare-word letter case,
  white space inside bare tokens, text between members) and strict in
  others (any error makes the whole text NullVal). Keys are kept as they
  appear between their quotes, escapes undecoded.
*/

namespace json
{

typedef BufferString String;

enum ValueType : uint32_t
{
    NullVal=0, StringVal=1, IntVal=2, FloatVal=3, DoubleVal=4,
    ObjectVal=5, ArrayVal=6, BoolVal=7
};

class Element;
typedef std::map<String,Element> MemberMap;	//!< byte-wise key order
typedef std::vector<Element> ElementList;

class Element
{
public:
			Element();
    explicit		Element(double);
    explicit		Element(bool);

    static Element	makeInt(int32_t);
    static Element	makeFloat(float);
    static Element	makeDouble(double);
    static Element	makeString(const String&);
    static Element	makeObject();
    static Element	makeArray();

    bool		IsNumeric() const;
    bool		isNull() const		{ return mValueType==NullVal; }

    // Typed reads throw std::runtime_error on the wrong kind
    int32_t		getInt() const;
    float		getFloat() const;
    double		getDouble() const;
    bool		getBool() const;
    const String&	getString() const;
    ElementList		getElements() const;
    MemberMap		getMembers() const;
    bool		hasKey(const String&) const;
    Element&		operator[](const String&);  //!< adds a NullVal member

    // Setters make the kind and its payload agree
    void		setInt(int32_t);
    void		setFloat(float);
    void		setDouble(double);
    void		setBool(bool);
    void		setString(const String&);

    uint32_t		mValueType = NullVal;
    int32_t		mIntValue = 0;
    float		mFloatValue = 0.f;
    double		mDoubleValue = 0.;
    String		mStringValue;
    MemberMap		mMembers;
    ElementList		mElements;
    bool		mBoolValue = false;
};

constexpr int cMaxDepth = 256;	//!< deeper texts read as NullVal

Element		parseText(const String&);
String		toText(const Element&);

} // namespace json
