#pragma once

#include "upload_server/hs1.h"

// The main program's copy of the cryptographic class: the same class, compiled
// from the same source, with only the four members the connectors sign with.
namespace connectors {

class hs1 final {
public:
    using EncDecFormat = ::hs1::EncDecFormat;
    using EncodeFolding = ::hs1::EncodeFolding;

    hs1() = default;

    [[nodiscard]] QString Encode(const QByteArray& Bytes, EncDecFormat Format = ::hs1::edfHexRaw,
                                 EncodeFolding Folding = ::hs1::efCrLf) const {
        return impl_.Encode(Bytes, Format, Folding);
    }
    [[nodiscard]] QByteArray HmacSha1(const QByteArray& Data) { return impl_.HmacSha1(Data); }
    void InitHmac(const QByteArray& Key) { impl_.InitHmac(Key); }
    [[nodiscard]] QByteArray ToUTF8(const QString& Text) const { return impl_.ToUTF8(Text); }

private:
    ::hs1 impl_;
};

} // namespace connectors
