/*
 * Holds finished answers in memory with their bodies plain, gzipped and in brotli, so that a
 * repeated request needs no new compression. keptForm builds an entry from a response; answerFrom
 * picks the form that suits one request, or answers 304. KeptAnswers pairs a list, most recently
 * used first, with a map by key, under a byte limit. Its keep takes an answer only with the
 * current count of drops, so one asked for before a drop is turned away.
 */
#include "board/KeptAnswers.h"

#include "board/Gzip.h"
#include "core/Sha256.h"

#include <brotli/encode.h>

#include <algorithm>
#include <stdexcept>

namespace {

std::string brotliOf(const std::string& plain, int quality)
{
    std::string out(BrotliEncoderMaxCompressedSize(plain.size()), '\0');
    size_t made = out.size();
    // The bound is 0 where the size would overflow, hence the check for empty; made goes in as the
    // room and comes back as the bytes written.
    if (out.empty() || !BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, plain.size(),
                                              reinterpret_cast<const uint8_t*>(plain.data()), &made,
                                              reinterpret_cast<uint8_t*>(out.data())))
        throw std::runtime_error("brotli could not compress an answer");
    out.resize(made);
    return out;
}

// A map's and a list's hold on an entry, and the strings' own, beyond their bytes.
const size_t entryOverhead = 256;

}

size_t KeptAnswer::bytes() const
{
    size_t headerBytes = 0;
    for (const auto& [name, value] : headers)
        headerBytes += name.size() + value.size();
    return sizeof(KeptAnswer) + type.size() + headerBytes + plain.size() + gzip.size() + brotli.size() + tag.size();
}

KeptAnswer keptForm(Response response, int quality)
{
    KeptAnswer kept;
    kept.status = response.status;
    kept.type = std::move(response.type);
    for (auto& header : response.headers)
        if (header.first != "Server-Timing")
            kept.headers.push_back(std::move(header));
    kept.headers.push_back({"Cache-Control", "no-cache"});
    kept.headers.push_back({"Vary", "Accept-Encoding"});
    // Hashed here because the body is moved away below.
    kept.tag = sha256Hex(response.body).substr(0, 16);
    kept.gzip = deflateGzip(response.body);
    kept.brotli = brotliOf(response.body, quality);
    kept.plain = std::move(response.body);
    return kept;
}

Response answerFrom(const KeptAnswer& kept, const Request& request)
{
    const std::string* body = &kept.plain;
    std::string coding = "identity";
    // The first accepted coding smaller than the plain body wins: at 40 bytes plain and 55 in
    // gzip, gzip is passed over.
    for (const std::string& accepted : acceptedCodings(request.acceptEncoding)) {
        const std::string& form = accepted == "br" ? kept.brotli : kept.gzip;
        // A short answer may come out of a compressor longer than it went in.
        if (form.size() < body->size()) {
            body = &form;
            coding = accepted;
            break;
        }
    }
    Response r;
    r.type = kept.type;
    r.headers = kept.headers;
    // The coding is in the tag, so a tag sent with gzip does not match the brotli form.
    const std::string tag = "\"" + kept.tag + "-" + coding + "\"";
    r.headers.push_back({"ETag", tag});
    if (holdsTag(request.ifNoneMatch, tag)) {
        r.status = 304;
        return r;
    }
    r.status = kept.status;
    if (coding != "identity")
        r.headers.push_back({"Content-Encoding", coding});
    r.body = *body;
    return r;
}

const KeptAnswer* KeptAnswers::find(const std::string& key)
{
    const auto found = byKey.find(key);
    if (found == byKey.end())
        return nullptr;
    // Splicing keeps the iterator valid, so the map needs no change.
    entries.splice(entries.begin(), entries, found->second);
    return found->second->answer.get();
}

void KeptAnswers::keep(const std::string& key, std::shared_ptr<const KeptAnswer> answer, unsigned long asked)
{
    // The key counts twice: the list and the map each hold a copy.
    const size_t bytes = answer->bytes() + 2 * key.size() + entryOverhead;
    if (suspended || asked != drops || bytes > byteLimit / 8)
        return;
    const auto found = byKey.find(key);
    if (found != byKey.end()) {
        held -= found->second->bytes;
        entries.erase(found->second);
        byKey.erase(found);
    }
    // With a limit of 1000, 950 held and 100 coming, the least recently used leave until at most
    // 900 remain. The map is cleared first, as the key it is given lives in the list's entry.
    while (!entries.empty() && held + bytes > byteLimit) {
        held -= entries.back().bytes;
        byKey.erase(entries.back().key);
        entries.pop_back();
    }
    entries.push_front(Entry{key, std::move(answer), bytes});
    byKey.emplace(key, entries.begin());
    held += bytes;
}

void KeptAnswers::drop()
{
    entries.clear();
    byKey.clear();
    held = 0;
    ++drops;
}

void KeptAnswers::suspend()
{
    suspended = true;
    drop();
}

void KeptAnswers::resume()
{
    suspended = false;
    // What was asked while the board was deaf is not kept when it comes.
    drop();
}
