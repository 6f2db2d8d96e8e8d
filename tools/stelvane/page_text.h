#pragma once
// texts the report's page is made of, each made safe for where it goes: HTML text and
// attributes, and the data the page's scripts read (JSON inside a script element)
#include <nlohmann/json.hpp>
#include <string>

// the page's data: objects keep their keys in the order they were given
using PageData = nlohmann::ordered_json;

// text inside HTML elements and attributes
std::string html(const std::string& s);

// the data's JSON text, safe inside a script element: <, > and & only as \u escapes, so
// nothing in a name can end the script or start markup; bytes that are not UTF-8 as U+FFFD,
// as the page (UTF-8) would show them
std::string scriptJson(const PageData& data);

// v as `format` writes it, read back: the page's number is then the table's to the digit
double asWritten(const char* format, double v);
