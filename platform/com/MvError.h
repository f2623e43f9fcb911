#pragma once

#include <QString>

#include <exception>
#include <string>

// The system's own error numbers are this base plus a small offset. It is the 32-bit
// value 0x80040000, so the numbers are negative as the users have always seen them.
constexpr int kObjectErrorBase = static_cast<int>(0x80040000u);

// A numbered error with a source and a description: what a procedure that cannot go
// on raises to its caller.
class MvError : public std::exception
{
public:
    MvError(int number, QString source, QString description);

    int number() const { return number_; }
    const QString& source() const { return source_; }
    const QString& description() const { return description_; }

    const char* what() const noexcept override { return what_.c_str(); }

    // The same error with "->name" appended to its source.
    MvError withSourceSuffix(const QString& name) const;
    // The same error with a line suffix such as ", Line:" and a number appended to the
    // description.
    MvError withLineSuffix(const QString& suffix, int line) const;

private:
    int number_;
    QString source_;
    QString description_;
    std::string what_;
};

// Rethrows the error in flight (an MvError, or any std::exception as number 0) with
// "->name" appended to its source. Call only from inside a catch block.
[[noreturn]] void rethrowWithSource(const QString& name);
