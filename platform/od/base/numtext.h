#pragma once
// Locale-independent number text: the shortest form that reads back to the
// same bits, whatever the process locale is.

#include "commondefs.h"
#include <string>

namespace OD
{
    mGlobal(Basic) std::string numText(double);
    mGlobal(Basic) std::string numText(float);
    mGlobal(Basic) std::string numText(od_int64);
    mGlobal(Basic) std::string numText(int);
    // Fixed number of decimals.
    mGlobal(Basic) std::string numText(double,int nrdec);

    // Whole text must be the number (surrounding blanks allowed).
    mGlobal(Basic) bool parseNum(const char*,double&);
    mGlobal(Basic) bool parseNum(const char*,float&);
    mGlobal(Basic) bool parseNum(const char*,od_int64&);
    mGlobal(Basic) bool parseNum(const char*,int&);
    // The same on the text from b up to e (no terminating NUL needed).
    mGlobal(Basic) bool parseNum(const char* b,const char* e,double&);
    mGlobal(Basic) bool parseNum(const char* b,const char* e,float&);
    mGlobal(Basic) bool parseNum(const char* b,const char* e,od_int64&);
    mGlobal(Basic) bool parseNum(const char* b,const char* e,int&);
    mGlobal(Basic) bool isNumberText(const char*,bool intonly);
}

mGlobal(Basic) std::string toString(double);
mGlobal(Basic) std::string toString(float);
mGlobal(Basic) std::string toString(int);
mGlobal(Basic) std::string toString(od_int64);
mGlobal(Basic) std::string toString(float,int nrdec);
mGlobal(Basic) std::string toString(double,int nrdec);
