/*
 * Records from the wave input into a WAV writer, an MP3 writer, or no file at all when the path is
 * empty. The input's notices arrive as window messages to the hidden window itself. StartRecord
 * sets the PCM format, allocates the buffers, opens the writer and the input, queues every buffer
 * and starts the input. Each MM_WIM_DATA writes one returned buffer and queues it again, and
 * m_nQueued counts the buffers the input holds. Stop only marks the state and arms a timer;
 * StopRecord closes the input, finishes the writer and posts WM_MRDK_RECORD_FINISHED, and the
 * state returns to ready only on MM_WIM_CLOSE.
 */
#include "desk/voice/audio_play_rec.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/logger/logger.h"
#include "desk/core/posted/mrdk_messages.h"
#include "platform/win/files.h"
#include "platform/win/ui/window.h"

namespace {

// Every recording captures at 22050 samples a second and 16 bits a sample, whatever the mode; only
// the channel count changes.
constexpr win::DWORD kSampleRate = 22050;
constexpr win::WORD kBitsPerSample = 16;

bool EndsWithMp3(const std::wstring& path) {
    static const std::wstring kMp3 = L".mp3";
    return path.size() >= kMp3.size() &&
           path.compare(path.size() - kMp3.size(), kMp3.size(), kMp3) == 0;
}

// Keeps one channel of interleaved 16-bit stereo in place; the bytes left.
std::size_t KeepOneChannel(char* data, std::size_t bytes, bool right) {
    // Frame i holds bytes 4i to 4i+3, left sample first, and its chosen sample moves to 2i. For
    // example, 10 bytes give 2 frames: in the right mode, bytes 6-7 move to 2-3, the trailing
    // partial frame is dropped, and the function returns 4.
    const std::size_t frames = bytes / 4;
    for (std::size_t i = 0; i < frames; ++i) {
        std::memmove(data + 2 * i, data + 4 * i + (right ? 2 : 0), 2);
    }
    return frames * 2;
}

void LogRecorder(const wchar_t* what) {
    LogWarn(GetLogger(L"MirelDesk"), L"voice recorder: %ls", what);
}

}  // namespace

std::wstring GetWaveInDeviceName(win::UINT device) {
    win::WAVEINCAPSW caps;
    if (win::waveInGetDevCapsW(device, &caps, sizeof caps) != win::MMSYSERR_NOERROR) {
        return L"";
    }
    caps.szPname[win::MAXPNAMELEN - 1] = L'\0';
    return caps.szPname;
}

CAudioPlayRec::CAudioPlayRec() = default;

CAudioPlayRec::~CAudioPlayRec() {
    // StopRecord finishes a running recording first, and CloseInput then closes an input left open
    // in any other state. FreeBuffers comes last because it frees nothing while an input is open.
    StopRecord();
    CloseInput();
    if (m_hWnd && win::IsWindow(m_hWnd)) {
        win::DestroyWindow(m_hWnd);
    }
    FreeBuffers();
}

bool CAudioPlayRec::Create(DuiLib::HWND parent, CRecordDevice* owner) {
    m_hParent = parent;
    m_pOwner = owner;
    // Made without showing: the window is never meant to be seen.
    if (!CWindowWnd::Create(parent, L"Record", win::WS_OVERLAPPEDWINDOW, 0, 0, 0, 653, 455)) {
        return false;
    }
    win::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                      win::SWP_HIDEWINDOW | win::SWP_NOACTIVATE | win::SWP_NOSIZE |
                          win::SWP_NOMOVE | win::SWP_NOZORDER);
    // These are set only after a successful create: 2048-byte buffers from the default wave
    // mapper, replacing the 1024 bytes a recorder has before Create.
    m_DeviceId = win::WAVE_MAPPER;
    m_BufferSize = 2048;
    m_nState = kRecorderReady;
    return true;
}

void CAudioPlayRec::InitWindow() {
    // The window's own handle receives the input's notices (CALLBACK_WINDOW in StartRecord) and
    // the stop timer.
    m_hSelf = m_hWnd;
}

void CAudioPlayRec::SetPcmFormat(int mode) {
    m_RecordMode = mode;
    m_Format = win::WAVEFORMATEX{};
    m_Format.wFormatTag = win::WAVE_FORMAT_PCM;
    m_Format.nChannels = mode == kRecordMono ? 1 : 2;
    m_Format.nSamplesPerSec = kSampleRate;
    m_Format.wBitsPerSample = kBitsPerSample;
    // Mono gives a block of 2 bytes and 44100 bytes a second; stereo and both one-channel modes
    // give 4 and 88200.
    m_Format.nBlockAlign = static_cast<win::WORD>(m_Format.nChannels * kBitsPerSample / 8);
    m_Format.nAvgBytesPerSec = kSampleRate * m_Format.nBlockAlign;
    m_Format.cbSize = 0;
}

bool CAudioPlayRec::AllocBuffers() {
    FreeBuffers();
    // With this format the count is 16/8 = 2, plus 22050/11025 = 2, plus the channels, so 5
    // buffers for mono and 6 for the other modes, each m_BufferSize bytes.
    const std::size_t count =
        m_Format.wBitsPerSample / 8 + m_Format.nSamplesPerSec / 11025 + m_Format.nChannels;
    try {
        m_Buffers.assign(count, std::vector<char>(m_BufferSize, 0));
        m_Headers.assign(count, win::WAVEHDR{});
    } catch (const std::bad_alloc&) {
        FreeBuffers();
        return false;
    }
    return true;
}

void CAudioPlayRec::FreeBuffers() {
    if (m_hWaveIn) {
        return;  // the input may still hold them
    }
    std::vector<win::WAVEHDR>().swap(m_Headers);
    std::vector<std::vector<char>>().swap(m_Buffers);
}

bool CAudioPlayRec::OpenWaveWriter(const std::string& path) {
    if (m_Wave) {
        return false;
    }
    WaveHeaderFormat header;
    header.format_tag = m_Format.wFormatTag;
    header.channels = m_Format.nChannels;
    header.samples_per_sec = m_Format.nSamplesPerSec;
    header.avg_bytes_per_sec = m_Format.nAvgBytesPerSec;
    header.block_align = m_Format.nBlockAlign;
    header.bits_per_sample = m_Format.wBitsPerSample;
    // The left and right modes capture stereo but write one channel, so the header describes mono:
    // 2 bytes a frame and 44100 bytes a second.
    if (m_RecordMode == kRecordLeftOfStereo || m_RecordMode == kRecordRightOfStereo) {
        header.channels = 1;
        header.block_align = 2;
        header.avg_bytes_per_sec = m_Format.nSamplesPerSec * 2;
    }
    m_Wave = WaveFileWriter::Create(path, header);
    return m_Wave != nullptr;
}

bool CAudioPlayRec::OpenMp3Writer(const std::string& path) {
    // Only the stereo mode encodes two channels; the left and right modes reach the encoder
    // already cut to one.
    const int channels = m_RecordMode == kRecordStereo ? 2 : 1;
    m_Mp3 = Mp3FileWriter::Create(m_EncoderLibrary, path, m_Format.nSamplesPerSec, channels,
                                  m_Buffers.size() * m_BufferSize, m_BufferSize);
    return m_Mp3 != nullptr;
}

bool CAudioPlayRec::StartRecord(int mode, const std::wstring& path) {
    if (m_nState != kRecorderReady || mode < kRecordMono || mode > kRecordRightOfStereo) {
        return false;
    }
    m_Mp3.reset();
    m_Wave.reset();
    SetPcmFormat(mode);
    if (!AllocBuffers()) {
        LogRecorder(L"no memory for the sound buffers");
        return false;
    }
    if (!path.empty()) {
        const std::string file = win::ToSystemPath(path);
        const bool mp3 = EndsWithMp3(path);
        if (!(mp3 ? OpenMp3Writer(file) : OpenWaveWriter(file))) {
            LogRecorder(mp3 ? L"the MP3 file or the encoder library could not be opened"
                            : L"the WAV file could not be made");
            AbandonStart();
            return false;
        }
    }
    win::HWAVEIN input = nullptr;
    // The handle is stored only after the open succeeds, so the AbandonStart below finds no input
    // to close.
    if (win::waveInOpen(&input, m_DeviceId, &m_Format, reinterpret_cast<win::DWORD_PTR>(m_hSelf), 0,
                        win::CALLBACK_WINDOW) != win::MMSYSERR_NOERROR ||
        !input) {
        LogRecorder(L"the sound input could not be opened");
        AbandonStart();
        return false;
    }
    m_hWaveIn = input;
    // m_nQueued counts only the buffers actually handed to the input; a buffer that fails to queue
    // is left out.
    m_nQueued = 0;
    for (std::size_t i = 0; i < m_Headers.size(); ++i) {
        m_Headers[i] = win::WAVEHDR{};
        m_Headers[i].lpData = m_Buffers[i].data();
        m_Headers[i].dwBufferLength = static_cast<win::DWORD>(m_BufferSize);
        if (Requeue(m_Headers[i])) {
            ++m_nQueued;
        }
    }
    if (win::waveInStart(m_hWaveIn) != win::MMSYSERR_NOERROR) {
        LogRecorder(L"the sound input could not be started");
        AbandonStart();
        return false;
    }
    m_nState = kRecorderRecording;
    return true;
}

void CAudioPlayRec::AbandonStart() {
    CloseInput();
    m_Mp3.reset();
    m_Wave.reset();
    m_nQueued = 0;
    FreeBuffers();
}

bool CAudioPlayRec::Requeue(win::WAVEHDR& header) {
    // Flags and count are cleared before each prepare. If the add fails, the header is unprepared
    // again, so it never stays prepared without being queued.
    header.dwBytesRecorded = 0;
    header.dwFlags = 0;
    if (win::waveInPrepareHeader(m_hWaveIn, &header, sizeof header) != win::MMSYSERR_NOERROR) {
        return false;
    }
    if (win::waveInAddBuffer(m_hWaveIn, &header, sizeof header) != win::MMSYSERR_NOERROR) {
        win::waveInUnprepareHeader(m_hWaveIn, &header, sizeof header);
        return false;
    }
    return true;
}

void CAudioPlayRec::CloseInput() {
    if (!m_hWaveIn) {
        return;
    }
    // The reset gives back every buffer still queued, so the close never
    // finds one and the input is really closed.
    win::waveInStop(m_hWaveIn);
    win::waveInReset(m_hWaveIn);
    for (win::WAVEHDR& header : m_Headers) {
        if (header.dwFlags & win::WHDR_PREPARED) {
            win::waveInUnprepareHeader(m_hWaveIn, &header, sizeof header);
        }
    }
    win::waveInClose(m_hWaveIn);
    m_hWaveIn = nullptr;
}

void CAudioPlayRec::Stop() {
    if (m_nState != kRecorderRecording) {
        return;
    }
    // The state change makes OnWaveInData stop writing and count buffers down instead. The timer
    // ends the recording if they do not all come back within kRecordStopWaitMs.
    win::SetTimer(m_hSelf, kRecordStopTimer, kRecordStopWaitMs, nullptr);
    m_nState = kRecorderStopping;
}

void CAudioPlayRec::StopRecord() {
    if (!m_hWaveIn || (m_nState != kRecorderRecording && m_nState != kRecorderStopping)) {
        return;
    }
    // The stop timer of this recording must not end the next one.
    win::KillTimer(m_hSelf, kRecordStopTimer);
    // The state stays recording or stopping here; it becomes ready only when MM_WIM_CLOSE arrives
    // with no input open.
    CloseInput();
    bool written = true;
    if (m_Wave) {
        written = m_Wave->Finish();
        m_Wave.reset();
    }
    if (m_Mp3) {
        written = m_Mp3->Finish();
        m_Mp3.reset();
    }
    if (!written) {
        LogRecorder(L"the recording's file could not be written whole");
    }
    // The message is posted even when the file could not be written, so the parent hears of every
    // recording that reaches this point.
    win::PostMessageW(m_hParent, WM_MRDK_RECORD_FINISHED, 0, 0);
}

bool CAudioPlayRec::IsOurHeader(const win::WAVEHDR* header) const {
    return std::any_of(m_Headers.begin(), m_Headers.end(),
                       [header](const win::WAVEHDR& ours) { return &ours == header; });
}

bool CAudioPlayRec::WriteRecorded(win::WAVEHDR& header) {
    // The recorded count is clamped to the buffer's length before it is cut to one channel or
    // written.
    std::size_t bytes = std::min<std::size_t>(header.dwBytesRecorded, header.dwBufferLength);
    if (m_RecordMode == kRecordLeftOfStereo || m_RecordMode == kRecordRightOfStereo) {
        bytes = KeepOneChannel(header.lpData, bytes, m_RecordMode == kRecordRightOfStereo);
    }
    if (m_Wave) {
        return m_Wave->Append(header.lpData, bytes) == bytes;
    }
    if (m_Mp3) {
        return m_Mp3->Append(header.lpData, bytes);
    }
    return true;
}

void CAudioPlayRec::OnWaveInData(win::HWAVEIN input, win::WAVEHDR* header) {
    // A notice of an input closed meanwhile, or of a buffer not ours.
    if (!m_hWaveIn || input != m_hWaveIn || !IsOurHeader(header)) {
        return;
    }
    if (win::waveInUnprepareHeader(m_hWaveIn, header, sizeof *header) != win::MMSYSERR_NOERROR) {
        return;
    }
    // While stopping, returned buffers are neither written nor queued again. The last one back
    // (m_nQueued at 1 or less) finishes the recording.
    if (m_nState != kRecorderRecording) {
        if (m_nQueued <= 1) {
            StopRecord();
        } else {
            --m_nQueued;
        }
        return;
    }
    if (!WriteRecorded(*header)) {
        LogRecorder(L"the recording stops: its file could not be written");
        // The failing buffer is not requeued, so it leaves the count; the rest come back through
        // the stopping branch.
        Stop();
        --m_nQueued;
        return;
    }
    // A buffer that cannot be queued again drops out of the count, and when none remain queued the
    // recording ends.
    if (!Requeue(*header) && --m_nQueued <= 0) {
        StopRecord();
    }
}

DuiLib::LRESULT CAudioPlayRec::HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                             DuiLib::LPARAM lParam) {
    switch (uMsg) {
        case win::MM_WIM_DATA:
            OnWaveInData(reinterpret_cast<win::HWAVEIN>(wParam),
                         reinterpret_cast<win::WAVEHDR*>(lParam));
            return 0;
        case win::MM_WIM_CLOSE:
            // A late notice of an earlier input while a newer one runs
            // changes nothing.
            if (!m_hWaveIn) {
                m_nQueued = 0;
                // The input's close notice is what returns the recorder to ready for the next
                // StartRecord.
                m_nState = kRecorderReady;
            }
            return 0;
        case win::MM_WIM_OPEN:
            return 0;
        case win::WM_TIMER:
            if (wParam == kRecordStopTimer) {
                win::KillTimer(m_hSelf, kRecordStopTimer);
                StopRecord();
                return 0;
            }
            break;
        case win::WM_DESTROY:
            // The window goes with its owner: the recording is finished first.
            StopRecord();
            break;
        default:
            break;
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}
