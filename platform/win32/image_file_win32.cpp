// PNG and JPEG files through the Windows imaging component, with its default encoder options.
#include <initguid.h>
#include <wincodec.h>

#include <string>

#include "platform/win32/win32_windows.h"

namespace cx::platform::win32 {

namespace {

template <class T>
struct Com {
  T* p = nullptr;
  ~Com() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
  // Lets a creating call store a reference that the destructor later releases.
  T** out() { return &p; }
};

}  // namespace

// Expects width*height pixels of four bytes each, with unpadded rows; returns true only if every
// step through the encoder's commit succeeded.
bool writeImageWic(uview file, const uint8_t* bgrx, int width, int height, ImageFormat format) {
  // The result is kept so that only a successful call, including one that finds COM already set
  // up, is balanced by CoUninitialize.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  bool ok = false;
  {
    // The scope releases all interfaces before CoUninitialize runs.
    Com<IWICImagingFactory> factory;
    Com<IWICStream> stream;
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
    Com<IPropertyBag2> props;
    const GUID& container = format == ImageFormat::Png ? GUID_ContainerFormatPng : GUID_ContainerFormatJpeg;
    const ustr path(file);
    // 24-bit pixels suit both encoders (JPEG takes no alpha channel).
    const UINT stride = UINT(width) * 3;
    // Keeps each pixel's first three bytes: with width 2, stride is 6 and rows[4] comes from
    // bgrx[5].
    std::string rows(size_t(stride) * size_t(height), '\0');
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i)
      for (int c = 0; c < 3; ++c) rows[i * 3 + size_t(c)] = char(bgrx[i * 4 + size_t(c)]);
    // SetPixelFormat may substitute the nearest supported format, so writing goes on only if the
    // format still matches the layout of rows.
    WICPixelFormatGUID pixelFormat = GUID_WICPixelFormat24bppBGR;
    // Stops at the first failing step; objects already created are still released by their
    // wrappers.
    ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    reinterpret_cast<void**>(factory.out()))) &&
         SUCCEEDED(factory->CreateStream(stream.out())) &&
         SUCCEEDED(stream->InitializeFromFilename(W(path), GENERIC_WRITE)) &&
         SUCCEEDED(factory->CreateEncoder(container, nullptr, encoder.out())) &&
         SUCCEEDED(encoder->Initialize(stream.p, WICBitmapEncoderNoCache)) &&
         SUCCEEDED(encoder->CreateNewFrame(frame.out(), props.out())) && SUCCEEDED(frame->Initialize(props.p)) &&
         SUCCEEDED(frame->SetSize(UINT(width), UINT(height))) && SUCCEEDED(frame->SetPixelFormat(&pixelFormat)) &&
         IsEqualGUID(pixelFormat, GUID_WICPixelFormat24bppBGR) &&
         SUCCEEDED(frame->WritePixels(UINT(height), stride, UINT(rows.size()), reinterpret_cast<BYTE*>(rows.data()))) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return ok;
}

}  // namespace cx::platform::win32
