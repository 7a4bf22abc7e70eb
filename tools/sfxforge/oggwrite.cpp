#include "tools/sfxforge/oggwrite.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "tools/sfxforge/synth.h"

namespace sfxforge {

namespace {

void drain(ogg_stream_state& os, std::string& out, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
        out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    }
}

}  // namespace

std::string encode_vorbis(const std::vector<float>& samples, int channels, double quality, uint32_t serial,
                          bool loop) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, kRate, static_cast<float>(quality)) != 0) {
        vorbis_info_clear(&vi);
        throw std::runtime_error("the Vorbis encoder refused its settings");
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "gravindor-sfxforge");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(serial));

    std::string out;
    ogg_packet header, header_comm, header_code;
    vorbis_analysis_headerout(&vd, &vc, &header, &header_comm, &header_code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &header_comm);
    ogg_stream_packetin(&os, &header_code);
    drain(os, out, true);

    // Packets are kept until the end, because a loop's stream is cut short (see below).
    struct Packet {
        std::vector<unsigned char> data;
        ogg_int64_t granulepos;
    };
    std::vector<Packet> packets;
    auto encode_blocks = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                packets.push_back({std::vector<unsigned char>(packet.packet, packet.packet + packet.bytes),
                                   packet.granulepos});
            }
        }
    };
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    // A loop is encoded with its own beginning after its end, so that the encoder sees the
    // sound go on rather than stop dead; the stream's last granule position then trims the
    // decoded sound back to its true length. Without this the last few milliseconds are
    // smeared towards silence and the loop clicks where it restarts.
    const size_t extra = loop ? std::min<size_t>(frames, 4096) : 0;
    const size_t chunk = 4096;
    for (size_t at = 0; at < frames + extra; at += chunk) {
        size_t n = std::min(chunk, frames + extra - at);
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i) {
            size_t frame = (at + i) % frames;
            for (int c = 0; c < channels; ++c) {
                float s = samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(c)];
                buffer[c][i] = std::clamp(s, -1.0f, 1.0f);
            }
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        encode_blocks();
    }
    vorbis_analysis_wrote(&vd, 0);  // the end of the stream
    encode_blocks();

    if (loop) {
        // End at the first packet that completes the loop's last sample; its granule
        // position says how many of its samples belong to the sound.
        const auto total = static_cast<ogg_int64_t>(frames);
        for (size_t k = 0; k < packets.size(); ++k) {
            if (packets[k].granulepos >= total) {
                packets.resize(k + 1);
                packets[k].granulepos = total;
                break;
            }
        }
    }
    for (size_t k = 0; k < packets.size(); ++k) {
        ogg_packet packet{};
        packet.packet = packets[k].data.data();
        packet.bytes = static_cast<long>(packets[k].data.size());
        packet.granulepos = packets[k].granulepos;
        packet.packetno = static_cast<ogg_int64_t>(k + 3);
        packet.e_o_s = k + 1 == packets.size() ? 1 : 0;
        ogg_stream_packetin(&os, &packet);
        drain(os, out, false);
    }
    drain(os, out, true);

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace sfxforge
