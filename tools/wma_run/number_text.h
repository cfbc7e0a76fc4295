// Doubles as text, exactly: the shortest form that reads back to the same
// double, with not-a-number, the infinities and negative zero spelled
// "nan", "inf", "-inf" and "-0".
#ifndef WMA_TOOLS_WMA_RUN_NUMBER_TEXT_H_
#define WMA_TOOLS_WMA_RUN_NUMBER_TEXT_H_

#include <string>

// Appends the text of value to out.
void AppendNumber(std::string& out, double value);

std::string NumberText(double value);

#endif  // WMA_TOOLS_WMA_RUN_NUMBER_TEXT_H_
